#!/bin/bash
# The journal's safety net under Wine, through the real Korvel.dll, the
# stand-in control and the PDF printers: it puts the user's settings back and
# never traps the user.
#
#   short      printer B's stored default device mode without its driver part
#              (dmDriverExtra 0): a request on B leaves B's record intact,
#              prints the request's paper and orientation, and puts B's back;
#              the same for the next process's first call after a host was
#              killed mid-request;
#   overlong   (only when named) a stored device mode whose dmDriverExtra runs
#              past its block: the request does not crash, prints, and B's
#              record and defaults are intact. Wine stores one, but its own
#              GetPrinterA level 2 then copies the whole claimed driver part
#              into the caller's buffer (here about 29 600 bytes past the end
#              of a 712-byte record, over the texts after the device mode
#              and beyond), so any program reading B's level-2 record may
#              crash in the spooler before the library sees the device mode:
#              the case shows the platform's fault as much as the library's;
#   same       a request whose orientation and paper are the printer's own
#              already: it prints them, and the printer keeps them;
#   offline    a host killed mid-request on B, then B still listed but not to
#              be opened: a request on A prints and puts the user's settings
#              back; once B opens again, the next call puts B's defaults back;
#   rewritten  a host killed mid-request on B, then B's defaults rewritten by
#              another program without the orientation and paper flags: the
#              next call, and a request on A, leave B as that program left
#              it; requests on A and B print;
#   volatile   the journal's parent key volatile (a plain child cannot be
#              made): a request prints, and a killed one is put back whole;
#   subkey     a key of the user's under the journal key: a completed print
#              leaves no record, and a later header of the user's that equals
#              the print's own is not taken for the print's.
# In every case the user's settings (all nine page-setup values, the
# default-printer entry, both printers' defaults and records) are theirs after
# the last call, and no journal record is left. One line per check, then
# "N passed, N failed"; exits 1 when any check failed.
#
#   tests/wine/reliability/safety_net.sh [CASE...]   (product build in $BUILD_WIN, default build/win;
#                                                    the environment of $SUITE_ENV_DIR, else one of its own)
set -u
root=$(cd "$(dirname "$0")/../../.." && pwd)
build=${BUILD_WIN:-${SUITE_BUILD:-$root/build}/win}
export SUITE_ENV_DIR=${SUITE_ENV_DIR:-${SUITE_BUILD:-$root/build}/safety-net-env}
# shellcheck disable=SC1091
. "$root/tests/wine/reliability/session.sh"
session_begin "$build/tests/wine/korvel_safety_host.exe" "$root/tests/wine/env/suite_env.sh" || exit 1
trap 'session_end' EXIT
bare page-extra save >/dev/null || { echo "the page-setup values could not be kept"; exit 1; }

passed=0 failed=0
ok() { echo "ok   $*"; passed=$((passed + 1)); }
bad() { echo "FAIL $*"; failed=$((failed + 1)); }

# The user's settings in a state report (a printer's level-2 information as a
# program reads it, the "info" line, is picked where a case needs it).
settings() { grep -E '^(pagesetup |default-printer=|printer-[AB] (defaults|record))'; }
pick() { grep -E "$1" <<<"$2"; }

# check LABEL EXPECTED ACTUAL: the same lines, or the differing ones shown.
check() {
    if [ "$2" = "$3" ]; then
        ok "$1"
    else
        bad "$1:"
        diff <(echo "$2") <(echo "$3") | grep '^[<>]' | sed 's/^</    expected/; s/^>/    found   /'
    fi
}

# No journal record left (a key holding only the user's own subkey is fine).
no_records() {
    local line; line=$(pick '^journal records=' "$2")
    case "$line" in
        "journal records=(no key)" | "journal records=0") ok "$1: no journal record left" ;;
        *) bad "$1: journal left: $line $(pick '^journal-detail' "$2")" ;;
    esac
}

state() { bare state; }
arrange() { bare arrange >/dev/null || { bad "$1: the user's settings could not be arranged"; return 1; }; }

# A new PDF in FOLDER, not among OLD; its name, once cups-pdf has written it.
new_pdf() {
    local folder=$1 old=$2 f
    for _ in $(seq 1 150); do
        for f in "$folder"/*.pdf; do
            [ -e "$f" ] || continue
            f=${f##*/}
            grep -qxF "$f" <<<"$old" && continue
            for _ in $(seq 1 50); do
                tail -c 64 "$folder/$f" 2>/dev/null | grep -q '%%EOF' && break
                sleep 0.2
            done
            echo "$f"
            return 0
        done
        sleep 0.2
    done
    return 1
}

# The first page's size in points as seen upright (its rotation applied).
page_shape() {
    pdfinfo "$1" 2>/dev/null | awk '
        /^Page size:/ { w = int($3 + 0.5); h = int($5 + 0.5) }
        /^Page rot:/  { r = $3 }
        END { if (r == 90 || r == 270) { t = w; w = h; h = t } print w "x" h }'
}

# print LABEL PRINTER ORIENT PAPER HEADER SHAPE: one request with a real page
# that must return 1 and spool a PDF of SHAPE ("-": any) on PRINTER.
print_page() {
    local label=$1 letter=$2 folder old out rc pdf shape
    if [ "$letter" = A ]; then folder=$SUITE_PDF_DIR_A; else folder=$SUITE_PDF_DIR_B; fi
    old=$(ls "$folder" 2>/dev/null)
    out=$(bare print "$letter" "$3" "$4" "$5"); rc=$?
    if [ $rc -eq 0 ]; then
        ok "$label: the request on $letter returned 1"
    else
        bad "$label: the request on $letter did not return 1 (exit $rc: $(echo "$out" | tail -n 2 | tr '\n' ' '))"
        return 1
    fi
    if ! pdf=$(new_pdf "$folder" "$old"); then
        bad "$label: no PDF on printer $letter"
        return 1
    fi
    shape=$(page_shape "$folder/$pdf")
    if [ "$6" = - ] || [ "$shape" = "$6" ]; then
        ok "$label: a PDF on $letter ($shape)"
    else
        bad "$label: the PDF on $letter is $shape, not $6"
    fi
}

# A request on B held by the stand-in, its host killed once the request's
# settings are in place. Gives 0 when the host was killed mid-request.
killed_request() {
    local label=$1 logwin='C:\\safety_standin.log' logunix=$WINEPREFIX/drive_c/safety_standin.log out runner pid
    rm -f "$logunix"
    out=$(mktemp)
    # (The shell's word on the killed job goes nowhere.)
    (export STANDIN_LOG=$logwin; RUN_TIMEOUT=120 bare_to "$out" request B) 2>/dev/null &
    runner=$!
    for _ in $(seq 1 150); do
        grep -q '^navigate ' "$logunix" 2>/dev/null && break
        sleep 0.2
    done
    if ! grep -q '^navigate ' "$logunix" 2>/dev/null; then
        bad "$label: the request never reached the stand-in: $(tr -d '\r' <"$out" | tr '\n' ' ')"
        kill "$runner" 2>/dev/null; wait "$runner" 2>/dev/null; rm -f "$out"
        return 1
    fi
    pid=$(host_pid_of "$runner")
    [ -n "$pid" ] && kill -KILL "$pid"
    wait "$runner" 2>/dev/null
    if [ -z "$pid" ] || grep -q 'request-ended' "$out"; then
        bad "$label: the host was not killed mid-request"; rm -f "$out"; return 1
    fi
    rm -f "$out"
    # The request's settings were in place when it was killed.
    local held; held=$(state)
    if pick '^pagesetup header=' "$held" | grep -q 'request header' &&
       pick '^printer-B defaults' "$held" | grep -q 'orientation=2 paper=9'; then
        ok "$label: killed mid-request, the request's settings in place"
    else
        bad "$label: the killed request's settings were not in place:"; pick '^(pagesetup header|printer-B defaults)' "$held" | sed 's/^/    /'
        return 1
    fi
}

case_short() {
    arrange short || return
    bare devmode B short 1 1 >/dev/null || { bad "short: B's device mode could not be stored short"; return; }
    local before after devmode; before=$(state)
    devmode=$(pick '^printer-B devmode' "$before")
    case "$devmode" in *" extra=0 "*) ok "short: B's stored device mode has no driver part ($devmode)" ;;
                       *) bad "short: B's stored device mode is not short: $devmode"; return ;; esac
    print_page short B 2 A4 "Short Mode Header" 842x595
    after=$(state)
    check "short: B's level-2 information as before the request" \
        "$(pick '^printer-B (record|info)' "$before")" "$(pick '^printer-B (record|info)' "$after")"
    check "short: the user's settings after the request" "$(settings <<<"$before")" "$(settings <<<"$after")"
    no_records short "$after"

    # Killed mid-request; B's device mode short again, holding what the
    # request wrote, when the next process's first call puts it back.
    arrange short-killed || return
    bare devmode B short 1 1 >/dev/null || return
    before=$(state)
    killed_request short-killed || return
    bare devmode B short 2 9 >/dev/null || { bad "short-killed: B's device mode could not be stored short"; return; }
    after=$(bare query)
    check "short-killed: B's level-2 information after the next call" \
        "$(pick '^printer-B (record|info)' "$before")" "$(pick '^printer-B (record|info)' "$after")"
    check "short-killed: the user's settings after the next call" "$(settings <<<"$before")" "$(settings <<<"$after")"
    no_records short-killed "$after"
}

# A request whose orientation and paper are the printer's own already. The
# paper is the PPD's own (A4): Wine's driver sets a printer's stored paper to
# that whenever a process first loads it, so with any other paper the
# printer's defaults change under the request, whatever the library does.
case_same() {
    arrange same || return
    bare defaults A 1 9 >/dev/null || { bad "same: A's defaults could not be set"; return; }
    local before after; before=$(state)
    print_page same A 1 A4 "Same Values Header" 595x842
    after=$(state)
    check "same: the user's settings after the request" "$(settings <<<"$before")" "$(settings <<<"$after")"
    no_records same "$after"
}

case_overlong() {
    arrange overlong || return
    local before after devmode; before=$(state)
    bare devmode B overlong >/dev/null || { bad "overlong: B's device mode could not be stored overlong"; return; }
    devmode=$(pick '^printer-B devmode' "$(state)")
    case "$devmode" in *" extra=30000 "*) ok "overlong: B's stored device mode runs past its block ($devmode)" ;;
                       *) bad "overlong: B's stored device mode is not overlong: $devmode"; return ;; esac
    print_page overlong B 2 A4 "Overlong Header" -
    after=$(state)
    check "overlong: B's record as before the request" \
        "$(pick '^printer-B record' "$before")" "$(pick '^printer-B record' "$after")"
    check "overlong: the user's settings after the request" "$(settings <<<"$before")" "$(settings <<<"$after")"
    no_records overlong "$after"
}

case_offline() {
    arrange offline || return
    local before after; before=$(state)
    killed_request offline || return
    if bare hide B >/dev/null && pick '^listed-B' "$(state)" | grep -q 'CUPS:'; then
        ok "offline: B still listed in [devices] but not to be opened"
    else
        bad "offline: B could not be made unopenable while listed"; bare unhide B >/dev/null; return
    fi
    print_page offline A 2 A4 "Offline Header" 842x595
    after=$(state)
    check "offline: page setup, default printer and A are the user's while B is offline" \
        "$(settings <<<"$before" | grep -v '^printer-B')" "$(settings <<<"$after" | grep -v '^printer-B')"
    bare unhide B >/dev/null || { bad "offline: B could not be made to open again"; return; }
    after=$(bare query)
    check "offline: once B opens again, the next call puts B's defaults back" \
        "$(settings <<<"$before")" "$(settings <<<"$after")"
    no_records offline "$after"
}

case_rewritten() {
    arrange rewritten || return
    local before after other; before=$(state)
    killed_request rewritten || return
    # Another program's defaults for B: landscape A4, but neither flag.
    bare devmode B fields-cleared 2 9 >/dev/null || { bad "rewritten: B's defaults could not be rewritten"; return; }
    other=$(pick '^printer-B defaults' "$(state)")
    after=$(bare query)
    check "rewritten: the next call leaves B as the other program left it" \
        "$other" "$(pick '^printer-B defaults' "$after")"
    check "rewritten: the rest of the user's settings after the next call" \
        "$(settings <<<"$before" | grep -v '^printer-B defaults')" "$(settings <<<"$after" | grep -v '^printer-B defaults')"
    print_page rewritten A 1 Legal "Rewritten Header A" 612x1008
    after=$(state)
    check "rewritten: B's defaults still the other program's after a request on A" \
        "$other" "$(pick '^printer-B defaults' "$after")"
    # Wine's driver, loaded for B in the request's process, replaces a stored
    # device mode without these flags by its own defaults (portrait, the
    # PPD's paper): B's defaults after a request on B are not the library's.
    print_page rewritten B 2 A4 "Rewritten Header B" -
    after=$(state)
    check "rewritten: the rest of the user's settings after the requests" \
        "$(settings <<<"$before" | grep -v '^printer-B defaults')" "$(settings <<<"$after" | grep -v '^printer-B defaults')"
    no_records rewritten "$after"
}

case_volatile() {
    arrange volatile || return
    local before after made
    if made=$(bare volatile-parent); then
        ok "volatile: the journal's parent is volatile ($made)"
    else
        bad "volatile: the parent could not be made volatile ($made)"; bare plain-parent >/dev/null; return
    fi
    before=$(state)
    print_page volatile B 2 A4 "Volatile Header" 842x595
    after=$(state)
    check "volatile: the user's settings after the request" "$(settings <<<"$before")" "$(settings <<<"$after")"
    if killed_request volatile; then
        after=$(bare query)
        check "volatile: the next call after the kill puts all nine page-setup values, the default printer and B back" \
            "$(settings <<<"$before")" "$(settings <<<"$after")"
        no_records volatile "$after"
    fi
    bare plain-parent >/dev/null
}

case_subkey() {
    arrange subkey || return
    bare journal-subkey add >/dev/null || { bad "subkey: the user's key under the journal could not be made"; return; }
    local before after header; before=$(state)
    print_page subkey A 2 Legal "Own Header Text" 1008x612
    after=$(state)
    check "subkey: the user's settings after the print" "$(settings <<<"$before")" "$(settings <<<"$after")"
    no_records subkey-after-print "$after"
    header=$(pick '^pagesetup header=' "$(bare set-header "Own Header Text")")
    after=$(bare query)
    check "subkey: the next query leaves the header as the user set it" "$header" "$(pick '^pagesetup header=' "$after")"
    no_records subkey-after-query "$after"
    bare journal-subkey remove >/dev/null
}

cases=${*:-short same offline rewritten volatile subkey}
for c in $cases; do
    echo "--- $c"
    "case_$c"
done
bare arrange >/dev/null
bare page-extra restore >/dev/null
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
