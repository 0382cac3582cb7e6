#!/bin/bash
# The printers host program in the Wine environment (through run_print.sh),
# with two printers of the run's own besides the environment's: cups-pdf
# queues "Büro_<tag>", whose name the ANSI code page holds, and
# "Εκτυπωτής_<tag>", whose name it does not (the environment's tag, so that
# two build trees do not share them), added before the host runs and
# removed after. Their PDF folders reach the host and the checks as
# PRINTERS_PDF_DIR_BUERO / _GREEK (and the Windows paths, ..._WINDIR_...).
#   run_printers.sh <suite_env.sh> <host.exe> <manifest file> [test filter]
set -u
here=$(cd "$(dirname "$0")" && pwd)
: "${SUITE_ENV_DIR:?}"
tag=$(printf '%s' "$SUITE_ENV_DIR" | md5sum | cut -c1-6)
# shellcheck source=../env/extra_queue.sh
. "$here/../env/extra_queue.sh"
PRINTERS_PDF_DIR_BUERO=$SUITE_ENV_DIR/pdf/Buero
PRINTERS_PDF_DIR_GREEK=$SUITE_ENV_DIR/pdf/Greek
add_extra_queue "Büro_$tag" "Buero_$tag" "$PRINTERS_PDF_DIR_BUERO" || exit 1
add_extra_queue "Εκτυπωτής_$tag" "Greek_$tag" "$PRINTERS_PDF_DIR_GREEK" || exit 1
windows_path() { printf 'Z:%s' "$1" | tr '/' '\\'; }
PRINTERS_PDF_WINDIR_BUERO=$(windows_path "$PRINTERS_PDF_DIR_BUERO")
PRINTERS_PDF_WINDIR_GREEK=$(windows_path "$PRINTERS_PDF_DIR_GREEK")
export PRINTERS_PDF_DIR_BUERO PRINTERS_PDF_DIR_GREEK PRINTERS_PDF_WINDIR_BUERO PRINTERS_PDF_WINDIR_GREEK
PRINT_CHECK_SCRIPT=$here/check_printers_pdfs.py bash "$here/../print/run_print.sh" "$@"
