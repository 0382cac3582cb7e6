#!/bin/bash
# Runs one print host program in the Wine environment, then checks the PDFs
# it names in its manifest with poppler (check_pdfs.py here, or the script
# PRINT_CHECK_SCRIPT names).
#   run_print.sh <suite_env.sh> <host.exe> <manifest file> [test filter]
set -u
env_script=$1
exe=$2
manifest=$3
shift 3
here=$(cd "$(dirname "$0")" && pwd)
: "${SUITE_ENV_DIR:?}"
# shellcheck disable=SC1091
. "$SUITE_ENV_DIR/env.sh" || { echo "run_print: environment not started" >&2; exit 1; }
rm -f "$manifest"
PRINT_MANIFEST="Z:$(echo "$manifest" | tr '/' '\\')"
export PRINT_MANIFEST
rc=0
bash "$env_script" run "$exe" "$@" || rc=1
if [ -f "$manifest" ]; then
    python3 "${PRINT_CHECK_SCRIPT:-$here/check_pdfs.py}" "$manifest" || rc=1
else
    # The host's own checks fail when a PDF it waited for did not come.
    echo "run_print: no PDF was named"
fi
exit $rc
