#!/bin/bash
# A request cut short under Wine (a measurement, not a test): the host starts
# a print request on printer B (landscape, A4, its own header, footer and
# margins) whose document never completes, is killed once the stand-in holds
# the request, and a later run reports which of the user's settings the
# request left changed. The user's settings are put back at the end.
#
#   tests/wine/reliability/interrupted.sh      (product build in $BUILD_WIN, default build/win)
set -u
root=$(cd "$(dirname "$0")/../../.." && pwd)
build=${BUILD_WIN:-${SUITE_BUILD:-$root/build}/win}
env_script=$root/tests/wine/env/suite_env.sh
export SUITE_ENV_DIR=${SUITE_BUILD:-$root/build}/interrupt-env
host=$build/tests/wine/korvel_interrupt_host.exe
[ -f "$host" ] || { echo "build the product first: $host is missing" >&2; exit 1; }

start_log=$(mktemp)
bash "$env_script" start </dev/null >"$start_log" 2>&1 || { cat "$start_log"; bash "$env_script" stop; exit 1; }
rm -f "$start_log"
trap 'bash "$env_script" stop >/dev/null 2>&1' EXIT
# shellcheck disable=SC1091
. "$SUITE_ENV_DIR/env.sh"

# Every run without PRINTER: Wine would otherwise make that printer the
# default again when a program starts, hiding what the request left.
bare() { (unset PRINTER; timeout --kill-after=10 "${RUN_TIMEOUT:-60}" wine "$host" "$@" </dev/null 2>&1) | tr -d '\r'; }
# A Windows process that lives through the whole measurement: with none
# alive, a program's start makes Wine reload the printers and take the
# default printer from CUPS, which would hide what the request left.
descendants() { local p; for p in $(pgrep -P "$1"); do echo "$p"; descendants "$p"; done; }
RUN_TIMEOUT=400 bare hold >/dev/null 2>&1 &
holder=$!
stop_holder() {
    local p
    for p in $(descendants "$holder"); do
        tr '\0' ' ' <"/proc/$p/cmdline" 2>/dev/null | grep -q 'korvel_interrupt_host' && kill "$p" 2>/dev/null
    done
    wait "$holder" 2>/dev/null
}
trap 'stop_holder; bash "$env_script" stop >/dev/null 2>&1' EXIT
sleep 2
before=$(bare arrange | grep '^before ')
[ -n "$before" ] || { echo "the user's settings could not be arranged"; exit 1; }
# Whether a default printer written by one process survives into the next
# under this Wine (it may take its default from CUPS when a program starts).
bare switch >/dev/null
survives=$(bare report | grep '^after default-printer=')
bare arrange >/dev/null
# What a new process sees with no request in between: the baseline.
control=$(bare report | grep '^after ' | sed 's/^after /before /')

logwin='C:\\interrupt_standin.log'
logunix=$WINEPREFIX/drive_c/interrupt_standin.log
rm -f "$logunix"
out=$(mktemp)
(export STANDIN_LOG=$logwin; RUN_TIMEOUT=120 bare request) >"$out" 2>&1 &
runner=$!

# Wait until the stand-in has been asked to navigate: the request's settings
# are then applied and the library waits for the document.
for _ in $(seq 1 150); do
    grep -q '^navigate ' "$logunix" 2>/dev/null && break
    sleep 0.2
done
grep -q '^navigate ' "$logunix" 2>/dev/null || { echo "the request never reached the stand-in"; cat "$out"; kill "$runner"; exit 1; }
sleep 1
# What another process sees while the request is held.
during=$(bare report | grep '^after ' | sed 's/^after /during /')

# The Linux process of the host, among the runner's descendants; killed as a
# crash would end it.
host_pid=""
for p in $(descendants "$runner"); do
    tr '\0' ' ' <"/proc/$p/cmdline" 2>/dev/null | grep -q 'korvel_interrupt_host' && host_pid=$p
done
[ -n "$host_pid" ] || { echo "the host's process was not found"; exit 1; }
kill -KILL "$host_pid"
wait "$runner" 2>/dev/null
grep -q 'request-ended' "$out" && { echo "the request ended by itself; nothing was interrupted"; exit 1; }
rm -f "$out"

after=$(bare report | grep '^after ')
if [ "$control" != "$before" ]; then
    echo "note: a new process sees these differently with no request at all:"
    diff <(echo "$before") <(echo "$control") | grep '^[<>]' | sed 's/^/  /'
fi
before=$control
echo "setting (as a new process sees it)  before -> after the killed request"
changed=0
while IFS= read -r line; do
    key=${line#before }; key=${key%%=*}; key=${key%% orientation*}
    was=${line#before }
    now=$(echo "$after" | grep -F "after ${key}" | head -n 1); now=${now#after }
    if [ "$was" = "$now" ]; then
        echo "  same     $was"
    else
        echo "  CHANGED  $was  ->  $now"
        changed=$((changed + 1))
    fi
done <<<"$before"
echo "settings left changed: $changed"
echo "a default printer set to B by one process is seen by the next as: ${survives#after }"
echo "while the request was held, another process saw:"
echo "$during" | sed 's/^during /  /'

bare restore >/dev/null
