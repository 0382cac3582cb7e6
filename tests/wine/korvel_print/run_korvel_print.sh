#!/bin/bash
# KorvelPrint's host program in the Wine environment (through run_print.sh),
# with a third printer whose name holds a letter outside 7-bit ASCII: a
# cups-pdf queue "Büro_<tag>" (the environment's tag, so that two build
# trees do not share it), added before the host runs and removed after.
#   run_korvel_print.sh <suite_env.sh> <host.exe> <manifest file> [test filter]
set -u
here=$(cd "$(dirname "$0")" && pwd)
: "${SUITE_ENV_DIR:?}"
tag=$(printf '%s' "$SUITE_ENV_DIR" | md5sum | cut -c1-6)
# shellcheck source=../env/extra_queue.sh
. "$here/../env/extra_queue.sh"
add_extra_queue "Büro_$tag" "Buero_$tag" "$SUITE_ENV_DIR/pdf/Buero" || exit 1
bash "$here/../print/run_print.sh" "$@"
