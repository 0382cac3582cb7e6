#!/bin/bash
# Runs the page-setup host's print check in the Wine environment, then reads
# the PDF it names back with poppler: A4 portrait on printer B, text placed by
# the margins chosen in the page-setup dialog.
#   run_print_check.sh <suite_env.sh> <host.exe> <manifest file>
set -u
env_script=$1
exe=$2
manifest=$3
here=$(cd "$(dirname "$0")" && pwd)
: "${SUITE_ENV_DIR:?}"
# shellcheck disable=SC1091
. "$SUITE_ENV_DIR/env.sh" || { echo "run_print_check: environment not started" >&2; exit 1; }
rm -f "$manifest"
PAGESETUP_MANIFEST="Z:$(echo "$manifest" | tr '/' '\\')"
export PAGESETUP_MANIFEST
rc=0
bash "$env_script" run "$exe" print_after || rc=1
if [ -s "$manifest" ]; then
    python3 "$here/check_print_pdf.py" "$SUITE_PDF_DIR_B/$(head -n1 "$manifest")" || rc=1
else
    echo "run_print_check: no PDF was named" >&2
    rc=1
fi
exit $rc
