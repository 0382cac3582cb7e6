#!/bin/bash
# Runs examples/c/bind_by_name and checks what it prints against the
# environment: the default printer, its CUPS default paper (name and size in
# tenths of a millimetre, portrait), one copy, portrait; the printer and the
# paper name again through the Unicode entries. (The margins query is
# checked against set page-setup values by the link host.)
#   example_test.sh <suite_env.sh> <browser_version.exe> <bind_by_name.exe>
set -u
env_script=$1 helper=$2 exe=$3
here=$(cd "$(dirname "$0")" && pwd)
. "${SUITE_ENV_DIR:?}/env.sh"
paper=$(bash "$here/expected_paper.sh") || exit 1
case "$paper" in
  A4) size="002100|002969" ;;
  A3) size="002969|004201" ;;
  A5) size="001480|002100" ;;
  Letter) size="002159|002794" ;;
  Legal) size="002159|003556" ;;
esac
out=$(mktemp)
bash "$here/run_host.sh" "$env_script" "$helper" "$exe" >"$out"
rc=$?
tr -d '\r' <"$out" | sed 's/^/  | /'
failures=0
expect() {
  if tr -d '\r' <"$out" | grep -qxF "$1"; then echo "ok   $1"; else echo "FAIL expected the line: $1"; failures=$((failures + 1)); fi
}
[ $rc = 0 ] && echo "ok   exit code 0" || { echo "FAIL exit code $rc"; failures=$((failures + 1)); }
expect "paper name: $paper"
expect "paper size (1/10 mm): $size"
expect "printer: $PRINTER"
expect "orientation: 1"
expect "copies: 1"
expect "paper name (Unicode entry): $paper"
expect "printer (Unicode entry): $PRINTER"
rm -f "$out"
[ $failures = 0 ]
