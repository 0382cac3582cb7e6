#!/bin/bash
# A user who may read HKEY_LOCAL_MACHINE\Software but not write it (every
# program that is not elevated, on Windows since Vista), through the real
# binaries: after the browser's setup, HKLM\Software's access list is made
# readable by everyone and writable by nobody (Wine enforces it), and then
#   - KorvelPrint prints a page on printer A with a header of its own
#     (exit 0, a PDF whose text has that header),
#   - KorvelPrint show answers every query (exit 0),
#   - the page-setup export opens the system's dialog and is confirmed,
#   - HKLM\Software is as it was: every key and value (type and bytes) under
#     Microsoft\Internet Explorer, its own values and the list of its subkeys.
# The original access list is put back at the end, whatever happened; a run
# cut short leaves the environment a script that puts it back (suite_env.sh).
#
#   tests/wine/limited_user/limited_user.sh    (product build in $BUILD_WIN, default build/win;
#                                               the environment of $SUITE_ENV_DIR, else one of its own)
#
# LIMITED_USER_BINARIES names a folder holding another build's KorvelPrint.exe
# and Korvel.dll to run instead of the build's own (an earlier build, by hand).
set -u
root=$(cd "$(dirname "$0")/../../.." && pwd)
build=${BUILD_WIN:-$root/build/win}
export SUITE_ENV_DIR=${SUITE_ENV_DIR:-$build/limited-user-env}
host=$build/tests/wine/limited_user_host.exe
bin=${LIMITED_USER_BINARIES:-$build/tests/wine}
# shellcheck disable=SC1091
. "$root/tests/wine/reliability/session.sh"
# shellcheck disable=SC1091
. "$root/tests/wine/harness/pdfs.sh"
session_begin "$host" "$root/tests/wine/env/suite_env.sh" || exit 1
for f in KorvelPrint.exe Korvel.dll; do
    [ -f "$bin/$f" ] || { echo "no $bin/$f"; session_end; exit 1; }
done
echo "the binaries: $bin"

failures=0
pass() { echo "ok    $*"; }
fail() { echo "FAIL  $*"; failures=$((failures + 1)); }

kept=$SUITE_ENV_DIR/state/hklm-software-descriptors.txt
kept_win=$(winepath -w "$kept" 2>/dev/null)
undo=$SUITE_ENV_DIR/state/undo/hklm-software.sh
unlock() {
    [ -f "$kept" ] || return 0
    local out
    out=$(bare unlock "$kept_win")
    local rc=$?
    echo "$out" | sed 's/^/  | /'
    [ $rc -eq 0 ] && rm -f "$undo"
    return $rc
}
finish() {
    unlock >/dev/null
    session_end
}
trap finish EXIT
# A lock that an earlier run could not undo goes first.
unlock >/dev/null || { echo "an earlier run's lock of HKLM\\Software could not be undone"; exit 1; }

# The browser's setup: the stand-in control registered, its version value,
# the user's page-setup values; all before the key is locked.
bare arrange >/dev/null || { echo "the browser's setup could not be made"; exit 1; }

mkdir -p "$(dirname "$undo")"
printf 'wine %q unlock %q\n' "$host" "$kept_win" >"$undo"
echo "HKLM\\Software made readable by everyone and writable by nobody:"
bare lock "$kept_win" | sed 's/^/  | /'
[ "${PIPESTATUS[0]}" -eq 0 ] || { echo "the lock could not be set"; exit 1; }
access=$(bare access)
echo "$access" | sed 's/^/  | /'
if [ -z "$access" ] || echo "$access" | grep -qv 'read-write=5 query-value=0$'; then
    echo "the lock does not refuse write access and allow reading as a user's token is"
    exit 1
fi
before=$(bare digest)
[ -n "$before" ] || { echo "HKLM\\Software could not be listed"; exit 1; }

# Runs a program of the binaries under test, in a folder, its output and
# error output apart, bounded.
run_program() {
    local dir=$1 limit=$2; shift 2
    (unset PRINTER; cd "$dir" && timeout --kill-after=10 "$limit" wine "$@" </dev/null >"$out" 2>"$err")
}
out=$(mktemp)
err=$(mktemp)
pages=$SUITE_ENV_DIR/limited-user-pages
mkdir -p "$pages"
printf '<html><head><title>Limited User Page</title></head><body><p>Printed by a user who may not write HKLM.</p></body></html>' \
    >"$pages/page.html"

# A print with a header of its own.
header="Read-only HKLM header &p"
shown="Read-only HKLM header 1"
listing=$(pdf_listing "$SUITE_PDF_DIR_A")
run_program "$pages" 120 "$bin/KorvelPrint.exe" print --printer "$SUITE_PRINTER_A" --header "$header" --timeout 60 page.html
rc=$?
tr -d '\r' <"$out" | sed 's/^/  | /'
tr -d '\r' <"$err" | sed 's/^/  ! /'
if [ $rc -eq 0 ]; then
    pass "print: exit code 0"
    pdf=$(wait_new_pdf "$SUITE_PDF_DIR_A" "$listing" 60)
else
    fail "print: exit code $rc"
    pdf=$(wait_new_pdf "$SUITE_PDF_DIR_A" "$listing" 2)
fi
if [ -z "$pdf" ]; then
    fail "print: no new PDF in $SUITE_PDF_DIR_A"
else
    case $(pdf_text "$pdf") in
        *"$shown"*) pass "print: the PDF $(basename "$pdf") has the header '$shown'" ;;
        *) fail "print: the PDF $(basename "$pdf") lacks the header '$shown': $(pdf_text "$pdf")" ;;
    esac
fi

# The six queries.
run_program "$pages" 60 "$bin/KorvelPrint.exe" show
rc=$?
tr -d '\r' <"$out" | sed 's/^/  | /'
tr -d '\r' <"$err" | sed 's/^/  ! /'
[ $rc -eq 0 ] && pass "show: exit code 0" || fail "show: exit code $rc"
# A query that fails gives an empty value (orientation and copies: 0).
answered=0
for name in margins paper_size paper_name orientation copies printer; do
    case $name in orientation|copies) value='[1-9]' ;; *) value='.' ;; esac
    tr -d '\r' <"$out" | grep -Eq "^$name: $value" && answered=$((answered + 1)) || fail "show: no answer for $name"
done
[ $answered -eq 6 ] && pass "show: every query answered"
tr -d '\r' <"$out" | grep -qxF "printer: $SUITE_PRINTER_A" && pass "show: the default printer, $SUITE_PRINTER_A" \
    || fail "show: the printer is not $SUITE_PRINTER_A"
grep -q 'KorvelPrint:' "$err" && fail "show: an error line"

# The page-setup export, its dialog confirmed.
result=$(bare pagesetup "$(winepath -w "$bin/Korvel.dll")")
rc=$?
echo "$result" | sed 's/^/  | /'
[ $rc -eq 0 ] && pass "page setup: the dialog opened and was confirmed" || fail "page setup: $result"
rm -f "$out" "$err"

# Nothing under HKLM\Software changed.
after=$(bare digest)
if [ "$before" = "$after" ]; then
    pass "HKLM\\Software is as before ($(echo "$before" | wc -l) keys and values listed)"
else
    fail "HKLM\\Software changed:"
    diff <(echo "$before") <(echo "$after") | sed 's/^/  /'
fi

echo "the original access list put back:"
unlock || fail "the original access list could not be put back"
echo "failures: $failures"
[ $failures -eq 0 ]
