#!/bin/bash
# Two host processes print at once through the real Korvel.dll, with real
# pages: the first on printer B (A4 landscape, one-inch margins, its own
# header and footer), its document held back four seconds by the stand-in;
# the second, started while the first holds its request, on printer A (Legal
# portrait, half-inch margins, header and footer of its own). The second must
# wait for the first, with its window answering a message meanwhile; each PDF
# must carry its own request's settings; and afterwards the user's settings
# (page-setup values byte for byte, the default-printer entry as another
# program wrote it, both printers' defaults) are back. Exits 1 otherwise.
#
#   tests/wine/reliability/two_hosts.sh      (product build in $BUILD_WIN, default build/win;
#                                             the environment of $SUITE_ENV_DIR, else one of its own)
#
# FIRST_HOST and SECOND_HOST name the two host programs (default: the build's
# one for both); a 32-bit and a 64-bit host there, in a 64-bit prefix, show
# that hosts of both kinds take turns through the one lock.
set -u
root=$(cd "$(dirname "$0")/../../.." && pwd)
build=${BUILD_WIN:-${SUITE_BUILD:-$root/build}/win}
export SUITE_ENV_DIR=${SUITE_ENV_DIR:-${SUITE_BUILD:-$root/build}/two-hosts-env}
first_host=${FIRST_HOST:-$build/tests/wine/korvel_interrupt_host.exe}
second_host=${SECOND_HOST:-$first_host}
# shellcheck disable=SC1091
. "$root/tests/wine/reliability/session.sh"
session_begin "$first_host" "$root/tests/wine/env/suite_env.sh" || exit 1
trap 'session_end' EXIT
[ -f "$second_host" ] || { echo "no host $second_host"; exit 1; }
echo "the first host: $first_host; the second: $second_host"

fail=0
bad() { echo "FAIL $*"; fail=1; }

bare arrange-other >/dev/null || { echo "the user's settings could not be arranged"; exit 1; }
# A second host of the other kind registers its own stand-in (the registry's
# other view) with the same settings.
if [ "$second_host" != "$first_host" ]; then
    BARE_HOST=$second_host bare arrange-other >/dev/null || { echo "the second host could not arrange"; exit 1; }
fi
before=$(bare report | grep '^after ' | sed 's/^after //')
[ -n "$before" ] || { echo "the user's settings could not be read"; exit 1; }

drive=$WINEPREFIX/drive_c
for who in first second; do
    title="$(tr '[:lower:]' '[:upper:]' <<<"${who:0:1}")${who:1} Host Page"
    printf '<html><head><title>%s</title></head><body><p>Body of %s</p></body></html>\n' "$title" "$title" \
        >"$drive/$who.html"
    rm -f "$drive/$who.log"
done
pdfs_a_before=$(ls "$SUITE_PDF_DIR_A" 2>/dev/null)
pdfs_b_before=$(ls "$SUITE_PDF_DIR_B" 2>/dev/null)

out1=$(mktemp) out2=$(mktemp)
(export STANDIN_LOG='C:\first.log' STANDIN_DELAY_MS=4000
 RUN_TIMEOUT=120 bare_to "$out1" print B 'C:\first.html' A4 2 "100|100|100|100" \
     "First host header&bFirst Right" "First host footer&bFirst End") &
first=$!
for _ in $(seq 1 150); do
    grep -q '^navigate ' "$drive/first.log" 2>/dev/null && break
    sleep 0.2
done
grep -q '^navigate ' "$drive/first.log" 2>/dev/null || bad "the first request never reached the stand-in"
# The first holds its request; the second comes, and a second later its
# window is sent a message while it waits.
(export STANDIN_LOG='C:\second.log' BARE_HOST=$second_host
 RUN_TIMEOUT=120 bare_to "$out2" print A 'C:\second.html' Legal 1 "50|50|50|50" \
     "Second host header&bSecond Right" "Second host footer&bSecond End" 1000) &
second=$!
wait "$first"
rc1=$?
wait "$second"
rc2=$?
one=$(tr -d '\r' <"$out1") two=$(tr -d '\r' <"$out2")
rm -f "$out1" "$out2"
echo "first host:"; echo "$one" | sed 's/^/  /'
echo "second host:"; echo "$two" | sed 's/^/  /'
[ "$rc1" -eq 0 ] || bad "the first host's request did not give 1"
[ "$rc2" -eq 0 ] || bad "the second host's request did not give 1"

tick() { echo "$1" | sed -n "s/^$2.*tick=\([0-9]*\).*/\1/p" | head -n 1; }
first_returned=$(tick "$one" print-returned)
second_started=$(tick "$two" print-started)
second_returned=$(tick "$two" print-returned)
answered_at=$(tick "$two" answered=yes)
if [ -z "$first_returned" ] || [ -z "$second_started" ] || [ -z "$second_returned" ]; then
    bad "the hosts' times are missing"
else
    [ "$second_started" -lt "$first_returned" ] || bad "the second request started only after the first ended"
    [ "$second_returned" -gt "$first_returned" ] || bad "the second request did not wait for the first"
    if [ -z "$answered_at" ]; then
        bad "the waiting host's window did not answer"
    elif [ "$answered_at" -ge "$first_returned" ]; then
        bad "the waiting host's window answered only after the first request ended"
    else
        echo "the waiting host's window answered $((answered_at - second_started)) ms into its request," \
             "$((first_returned - answered_at)) ms before the first request ended"
    fi
fi

# The user's settings, as a new process sees them.
after=$(bare report | grep '^after ' | sed 's/^after //')
if [ "$after" != "$before" ]; then
    bad "the user's settings are not back:"
    diff <(echo "$before") <(echo "$after") | grep '^[<>]' | sed 's/^/  /'
else
    echo "the user's settings are back:"; echo "$before" | sed 's/^/  /'
fi

# Each request's PDF, checked against its own settings.
new_pdf() {
    local folder=$1 old=$2 f
    for _ in $(seq 1 150); do
        for f in $(ls "$folder" 2>/dev/null); do
            grep -qxF "$f" <<<"$old" || { echo "$f"; return 0; }
        done
        sleep 0.2
    done
    return 1
}
manifest=$(mktemp)
if pdf=$(new_pdf "$SUITE_PDF_DIR_B" "$pdfs_b_before"); then echo "hosts_first B $pdf" >>"$manifest"; else bad "no PDF from the first host"; fi
if pdf=$(new_pdf "$SUITE_PDF_DIR_A" "$pdfs_a_before"); then echo "hosts_second A $pdf" >>"$manifest"; else bad "no PDF from the second host"; fi
sleep 1  # cups-pdf finishes writing the file
python3 "$root/tests/wine/print/check_pdfs.py" "$manifest" || fail=1
rm -f "$manifest"

bare restore >/dev/null
exit $fail
