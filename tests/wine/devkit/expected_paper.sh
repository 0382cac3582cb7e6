#!/bin/bash
# Prints the paper name that Korvel should report for the environment's
# default printer: its CUPS default page size, in Korvel's names.
#   expected_paper.sh        (the environment file must be sourced: PRINTER is set)
set -u
printer=${PRINTER:-${SUITE_PRINTER_A:-}}
[ -n "$printer" ] || { echo "expected_paper.sh: no default printer in the environment" >&2; exit 1; }
size=$(lpoptions -p "$printer" -l 2>/dev/null | sed -n 's/^PageSize[^:]*:.*\*\([^ ]*\).*/\1/p')
case "$size" in
  A4) echo "A4" ;;
  A3) echo "A3" ;;
  A5) echo "A5" ;;
  Letter) echo "Letter" ;;
  Legal) echo "Legal" ;;
  *) echo "expected_paper.sh: default page size '$size' of $printer is not one this test knows" >&2; exit 1 ;;
esac
