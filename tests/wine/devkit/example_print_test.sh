#!/bin/bash
# Prints a page with examples/c/bind_by_name --print-unicode, through
# KorvelExecWBPrintW, with the stand-in browser control registered: the
# example reports 1, and the default printer's new PDF has the request's A4
# paper, its footer "&p/&P" as "1/1" and its header in place of the
# browser's. (The library writes only page-setup values that exist: the
# header and footer values are made for the run when missing, and removed
# again.)
#   example_print_test.sh <suite_env.sh> <browser_version.exe> <bind_by_name.exe> <standin_browser.dll> <page>
set -u
env_script=$1 helper=$2 exe=$3 standin=$4 page=$5
here=$(cd "$(dirname "$0")" && pwd)
. "${SUITE_ENV_DIR:?}/env.sh"
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
pass() { echo "ok   $*"; }

sh "$here/../standin/register.sh" "$WINEPREFIX" "$standin" || { echo "FAIL the stand-in is not registered"; exit 1; }
key='HKEY_CURRENT_USER\Software\Microsoft\Internet Explorer\PageSetup'
made=()
for value in header footer; do
  if ! wine reg query "$key" /v "$value" >/dev/null 2>&1; then
    wine reg add "$key" /v "$value" /t REG_SZ /d "" /f >/dev/null 2>&1 && made+=("$value")
  fi
done
cleanup() { for value in "${made[@]}"; do wine reg delete "$key" /v "$value" /f >/dev/null 2>&1; done; }
trap cleanup EXIT
folder=$SUITE_PDF_DIR_A  # the default printer's
before=$(ls "$folder")
out=$(mktemp)
bash "$here/run_host.sh" "$env_script" "$helper" "$exe" --print-unicode "$(winepath -w "$page")" >"$out"
rc=$?
tr -d '\r' <"$out" | sed 's/^/  | /'
[ $rc = 0 ] && pass "exit code 0" || fail "exit code $rc"
tr -d '\r' <"$out" | grep -qxF "print (Unicode entry): 1" && pass "KorvelExecWBPrintW gives 1" \
  || fail "KorvelExecWBPrintW did not give 1"
rm -f "$out"

pdf=
for _ in $(seq 120); do
  pdf=$(ls "$folder" | grep -vxF -f <(printf '%s\n' "$before") | grep '\.pdf$' | head -n 1)
  [ -n "$pdf" ] && tail -c 64 "$folder/$pdf" | grep -q '%%EOF' && break
  pdf=
  sleep 0.5
done
if [ -n "$pdf" ]; then
  pass "a new PDF: $pdf"
  # A4: 595 x 842 points.
  pdfinfo "$folder/$pdf" | grep -Eq '^Page size: +595(\.[0-9]+)? x 841\.[0-9]+|^Page size: +595(\.[0-9]+)? x 842' \
    && pass "the page is A4" || fail "the page is not A4: $(pdfinfo "$folder/$pdf" | grep '^Page size')"
  text=$(pdftotext "$folder/$pdf" -)
  echo "$text" | grep -qxF "1/1" && pass "the footer reads 1/1" || fail "no footer 1/1 in: $(echo "$text" | tr '\n' ' ')"
  # The browser's own header is "&w&bPage &p of &P".
  echo "$text" | grep -qF "Page 1 of 1" && fail "the browser's own header was printed" \
    || pass "the request's header replaced the browser's"
  header=$(printf '\u0391\u03bd\u03b1\u03c6\u03bf\u03c1\u03ac, \u03c3\u03b5\u03bb\u03af\u03b4\u03b1 1 \u03b1\u03c0\u03cc 1')
  echo "$text" | grep -qF "$header" && echo "note the Greek header arrived whole: $header" \
    || echo "note the Greek header did not arrive whole: $(echo "$text" | grep -F ', ' | head -n 1)"
else
  fail "no new PDF in $folder"
fi
[ $failures = 0 ]
