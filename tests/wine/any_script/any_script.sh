#!/bin/bash
# Texts in any script through the real binaries, on a Western system (ANSI
# code page 1252):
#   - the user's page-setup header "Αναφορά &p 中文" and footer
#     "Page &p → &P · Ω", set in UTF-16 as the browser's own dialog sets them,
#     are byte for byte as they were after a request of the ANSI entry with a
#     header of its own (whose PDF has that header), after requests of the
#     Unicode entry, of KorvelPrint, and after a request killed while it
#     prints (the next process's first call puts them back);
#   - the Unicode entry prints pages named in Greek and in Chinese, with a
#     Greek header (their PDFs show the page and the header);
#   - KorvelPrint, given a Unicode command line (Wine passes the shell's UTF-8
#     words on as UTF-16), prints greek/Αναφορά.html with a Greek header, and a
#     --from list in UTF-8 whose entry März.html is in the list's folder.
#
#   tests/wine/any_script/any_script.sh    (product build in $BUILD_WIN, default build/win;
#                                           the environment of $SUITE_ENV_DIR, else one of its own)
set -u
root=$(cd "$(dirname "$0")/../../.." && pwd)
build=${BUILD_WIN:-$root/build/win}
export SUITE_ENV_DIR=${SUITE_ENV_DIR:-$build/any-script-env}
# The shell's words are UTF-8, and Wine reads them so.
export LC_ALL=C.UTF-8
host=$build/tests/wine/any_script_host.exe
korvel_print=$build/tests/wine/KorvelPrint.exe
# shellcheck disable=SC1091
. "$root/tests/wine/reliability/session.sh"
# shellcheck disable=SC1091
. "$root/tests/wine/harness/pdfs.sh"
session_begin "$host" "$root/tests/wine/env/suite_env.sh" || exit 1
trap session_end EXIT
[ -f "$korvel_print" ] || { echo "no $korvel_print"; exit 1; }

failures=0
pass() { echo "ok    $*"; }
fail() { echo "FAIL  $*"; failures=$((failures + 1)); }
# check WHAT EXPECTED ACTUAL
check() { if [ "$2" = "$3" ]; then pass "$1"; else fail "$1"; echo "  expected: $2"; echo "  actual:   $3"; fi; }

pages=$SUITE_ENV_DIR/any-script-pages
rm -rf "$pages"
mkdir -p "$pages/greek" "$pages/lists"
page() { printf '<html><head><title>%s</title></head><body><p>A page of the script test.</p></body></html>' "$1"; }
page "Plain Page" >"$pages/plain.html"
page "Greek Named Page" >"$pages/greek/Αναφορά.html"
page "Chinese Named Page" >"$pages/报告.html"
page "Listed Page" >"$pages/lists/März.html"
printf 'März.html\n' >"$pages/lists/tonight.txt"
win() { winepath -w "$1" 2>/dev/null; }

bare arrange | sed 's/^/  | /'
[ "${PIPESTATUS[0]}" -eq 0 ] || { echo "the user's settings could not be arranged"; exit 1; }
user=$(bare texts)
echo "$user" | grep -qF 'header type=1 bytes=' || { echo "the user's header could not be read"; exit 1; }
echo "$user" | grep -qF 'text="Αναφορά &p 中文"' || { echo "the user's header was not set in UTF-16"; exit 1; }
echo "$user" | grep -qF 'text="Page &p → &P · Ω"' || { echo "the user's footer was not set in UTF-16"; exit 1; }

# One request's PDF on printer A: it appears, and its text has each of the
# given texts.
listing=
expect_pdf() {
    local what=$1; shift
    local pdf text t
    pdf=$(wait_new_pdf "$SUITE_PDF_DIR_A" "$listing" 60) || { fail "$what: no new PDF in $SUITE_PDF_DIR_A"; return; }
    text=$(pdf_text "$pdf")
    for t in "$@"; do
        case $text in
            *"$t"*) pass "$what: the PDF shows '$t'" ;;
            *) fail "$what: the PDF $(basename "$pdf") lacks '$t': $text" ;;
        esac
    done
}

# The ANSI entry: the request's header prints, the user's texts come back.
listing=$(pdf_listing "$SUITE_PDF_DIR_A")
bare print-ansi A "$(win "$pages/plain.html")" "REQ-H" | sed 's/^/  | /'
[ "${PIPESTATUS[0]}" -eq 0 ] && pass "ANSI entry: printed" || fail "ANSI entry: not printed"
expect_pdf "ANSI entry" "REQ-H" "Plain Page"
check "ANSI entry: the user's header and footer as they were" "$user" "$(bare texts)"

# The Unicode entry: pages named in Greek and in Chinese, a Greek header.
for name in "greek/Αναφορά.html:Greek Named Page" "报告.html:Chinese Named Page"; do
    file=${name%%:*}
    title=${name#*:}
    listing=$(pdf_listing "$SUITE_PDF_DIR_A")
    bare print-wide A "$(win "$pages/$file")" "Σελίδα &p" | sed 's/^/  | /'
    [ "${PIPESTATUS[0]}" -eq 0 ] && pass "Unicode entry, $file: printed" || fail "Unicode entry, $file: not printed"
    expect_pdf "Unicode entry, $file" "Σελίδα 1" "$title"
done
check "Unicode entry: the user's header and footer as they were" "$user" "$(bare texts)"

# KorvelPrint with a Unicode command line, on the default printer (A).
run_korvel_print() {
    local out
    out=$( (unset PRINTER; cd "$pages" && timeout --kill-after=10 120 wine "$korvel_print" "$@" </dev/null 2>&1) )
    local rc=$?
    echo "$out" | tr -d '\r' | sed 's/^/  | /'
    return $rc
}
listing=$(pdf_listing "$SUITE_PDF_DIR_A")
run_korvel_print print --header "Αναφορά &p" greek/Αναφορά.html
rc=$?
check "KorvelPrint, a Greek name and header: exit code" 0 $rc
expect_pdf "KorvelPrint, a Greek name and header" "Αναφορά 1" "Greek Named Page"

listing=$(pdf_listing "$SUITE_PDF_DIR_A")
run_korvel_print print --header "Liste für März &p" --from lists/tonight.txt
rc=$?
check "KorvelPrint, a --from list in UTF-8: exit code" 0 $rc
expect_pdf "KorvelPrint, a --from list in UTF-8" "Liste für März 1" "Listed Page"
check "KorvelPrint: the user's header and footer as they were" "$user" "$(bare texts)"

# A request killed while it prints: the next process's first call puts the
# user's texts back whole.
logunix=$SUITE_ENV_DIR/any-script-standin.log
rm -f "$logunix"
out=$(mktemp)
(export STANDIN_LOG; STANDIN_LOG=$(win "$logunix"); RUN_TIMEOUT=120 bare_to "$out" request "REQ-KILLED &p") 2>/dev/null &
runner=$!
held=
for _ in $(seq 1 150); do
    if grep -q '^navigate ' "$logunix" 2>/dev/null; then
        held=$(bare texts)
        break
    fi
    sleep 0.2
done
case $held in
    *'text="REQ-KILLED &p"'*) pass "killed request: its header was in place" ;;
    *) fail "killed request: its header was never in place: $held"; tr -d '\r' <"$out" ;;
esac
host_pid=$(host_pid_of "$runner")
if [ -n "$host_pid" ]; then
    kill -KILL "$host_pid"
else
    fail "killed request: the host's process was not found"
fi
wait "$runner" 2>/dev/null
grep -q 'request-ended' "$out" && fail "killed request: it ended by itself"
rm -f "$out"
after=$(bare query)
echo "$after" | grep -q '^KorvelGetPrinterNameW failed' && fail "killed request: the next call failed"
check "killed request: the next call puts the user's header and footer back whole, and the journal goes" \
    "$user" "$(echo "$after" | grep -E '^(header|footer|journal) ')"

echo "failures: $failures"
[ $failures -eq 0 ]
