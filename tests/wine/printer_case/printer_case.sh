#!/bin/bash
# Printer B in three spellings (as installed, upper and lower case swapped,
# all lower case) through the real Korvel.dll, across a kill, a pending
# record and a take-over: the spooler opens a printer in any case, and the
# registry names the journal's records without regard to it, so each spelling
# must find the one record of B's defaults.
#   1. a request on B as installed is killed while it prints (B landscape A4,
#      the user's portrait A4);
#   2. for a while B's defaults may not be changed (refused with access
#      denied, as for a user without the right): the next call puts the rest
#      back and keeps B's record, pending;
#   3. a request on B with the case swapped (portrait Legal, refused) takes
#      that record over: still one record of B, and the journal still gives
#      the user's own defaults as the ones to put back;
#   4. a request on B in lower case (landscape Letter), still refused, is
#      killed while it prints;
#   5. once B's defaults may be changed again, the next process's first call
#      gives the user's own defaults of B back, and no record is left.
#
#   tests/wine/printer_case/printer_case.sh    (product build in $BUILD_WIN, default build/win;
#                                               the environment of $SUITE_ENV_DIR, else one of its own)
set -u
root=$(cd "$(dirname "$0")/../../.." && pwd)
build=${BUILD_WIN:-$root/build/win}
export SUITE_ENV_DIR=${SUITE_ENV_DIR:-$build/printer-case-env}
host=$build/tests/wine/printer_case_host.exe
korvel_print=$build/tests/wine/KorvelPrint.exe
# shellcheck disable=SC1091
. "$root/tests/wine/reliability/session.sh"
session_begin "$host" "$root/tests/wine/env/suite_env.sh" || exit 1
# Whatever happened, no record of this test is left for the next: the
# library puts back what it can, and what is left is dropped.
finish() {
    if [ "$(bare query | grep '^state journal=')" != "state journal=none" ]; then
        echo "a journal was left; dropped:"
        (unset PRINTER; timeout 60 wine "$korvel_print" journal --discard --yes </dev/null 2>&1) | tr -d '\r' | sed 's/^/  /'
    fi
    bare arrange >/dev/null
    session_end
}
trap finish EXIT

failures=0
pass() { echo "ok    $*"; }
fail() { echo "FAIL  $*"; failures=$((failures + 1)); }
check() { if [ "$2" = "$3" ]; then pass "$1"; else fail "$1"; echo "  expected: $2"; echo "  actual:   $3"; fi; }
# Lines of a report: the settings, B's defaults, the journal's records of printers.
states() { echo "$1" | grep '^state ' | grep -v '^state journal='; }
b_defaults() { echo "$1" | grep '^state printer-B '; }
# (A record of the user's own defaults of a printer, or of its own defaults
# where the system knows no per-user ones.)
printer_records() { echo "$1" | grep '^journal-value ' | grep -cE 'UserDefaults|PrinterDefaults'; }
other_records() { echo "$1" | grep '^journal-value ' | grep -vE 'UserDefaults|PrinterDefaults' | grep -vc 'Running'; }
# The journal as KorvelPrint lists it: B's record, in whatever case.
b_listed() {
    (unset PRINTER; timeout 60 wine "$korvel_print" journal </dev/null 2>&1) | tr -d '\r' |
        grep -i "defaults of printer $SUITE_PRINTER_B "
}

spelled=$SUITE_PRINTER_B
swapped=$(printf '%s' "$SUITE_PRINTER_B" | tr 'a-zA-Z' 'A-Za-z')
lower=$(printf '%s' "$SUITE_PRINTER_B" | tr 'A-Z' 'a-z')
echo "printer B as installed: $spelled; swapped: $swapped; lower case: $lower"

arranged=$(bare arrange) || { echo "the user's settings could not be arranged"; echo "$arranged"; exit 1; }
user=$(bare report)
user_b=$(b_defaults "$user")
echo "the user's settings:"
states "$user" | sed 's/^state /  /'

logunix=$SUITE_ENV_DIR/printer-case-standin.log
logwin=$(winepath -w "$logunix" 2>/dev/null)
# A request that is killed once the stand-in holds it, its settings applied;
# `during` is the report made while it was held.
during=
killed_request() {
    local what=$1; shift
    rm -f "$logunix"
    local out; out=$(mktemp)
    (export STANDIN_LOG=$logwin; RUN_TIMEOUT=120 bare_to "$out" request "$@") 2>/dev/null &
    local runner=$! held=
    for _ in $(seq 1 150); do
        grep -q '^navigate ' "$logunix" 2>/dev/null && { held=1; break; }
        sleep 0.2
    done
    [ -n "$held" ] || { fail "$what: the request never reached the stand-in"; tr -d '\r' <"$out"; }
    during=$(bare report)
    echo "$during" | grep -qF 'pagesetup header=type 1 "request header' \
        || fail "$what: the request's header was not in place"
    local pid; pid=$(host_pid_of "$runner")
    [ -n "$pid" ] && kill -KILL "$pid"
    wait "$runner" 2>/dev/null
    grep -q 'request-ended' "$out" && fail "$what: the request ended by itself"
    rm -f "$out"
}

# 1. Killed on B as installed.
killed_request "killed on $spelled" "$spelled" 2 A4
check "killed on $spelled: B held the request's landscape A4" "state printer-B orientation=2 paper=9" \
    "$(b_defaults "$during")"

# 2. The next call, B refused: the rest back, B's record pending.
next=$(bare query --refuse)
echo "$next" | grep -q '^query answered refused=[1-9]' && pass "refused: the next call answered, B's defaults refused" \
    || fail "refused: $(echo "$next" | grep '^query')"
check "refused: B still holds the request's defaults" "state printer-B orientation=2 paper=9" "$(b_defaults "$next")"
check "refused: everything else is the user's" "$(states "$user" | grep -v printer-B)" \
    "$(states "$next" | grep -v printer-B)"
check "refused: one record left, of B" "1 0" "$(printer_records "$next") $(other_records "$next")"

# 3. A request on B with the case swapped, still refused, takes the record over.
second=$(bare print "$swapped" 1 Legal --refuse)
echo "$second" | grep -q '^request-ended result=1 refused=[1-9]' && pass "$swapped: printed, B's defaults refused" \
    || fail "$swapped: $(echo "$second" | grep '^request-ended')"
check "$swapped: B still holds the first request's defaults" "state printer-B orientation=2 paper=9" \
    "$(b_defaults "$second")"
check "$swapped: still one record, of B" "1 0" "$(printer_records "$second") $(other_records "$second")"
listed=$(b_listed)
echo "  $listed"
case $listed in
    *"(pending): yours orientation 1, paper 9,"*) pass "$swapped: the record still gives the user's own defaults" ;;
    *) fail "$swapped: the record does not give the user's portrait A4 as theirs" ;;
esac

# 4. A request on B in lower case, still refused, killed while it prints.
killed_request "killed on $lower" "$lower" 2 Letter --refuse
check "killed on $lower: still one record of B" 1 "$(printer_records "$during")"

# 5. B may be changed again: the next process's first call puts everything back.
last=$(bare query)
echo "$last" | grep -q '^query answered' || fail "the last call: $(echo "$last" | grep '^query')"
check "the last call: B has the user's own defaults again" "$user_b" "$(b_defaults "$last")"
check "the last call: every setting is the user's" "$(states "$user")" "$(states "$last")"
check "the last call: no journal left" "state journal=none" "$(echo "$last" | grep '^state journal=')"

echo "failures: $failures"
[ $failures -eq 0 ]
