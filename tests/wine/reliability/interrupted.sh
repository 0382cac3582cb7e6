#!/bin/bash
# A request cut short under Wine, with the real Korvel.dll: the host starts a
# print request on printer B (landscape A4, its own header, footer and
# margins) whose document never completes, and is killed, as a crash or an
# end-task would end it, once the stand-in holds the request. Then a new
# process makes its first call of the library, a query: the user's six
# page-setup values (byte for byte, with their types), the default printer
# (its entry word for word) and both printers' defaults must be the user's
# again, and the library's journal gone. Exits 1 when any of them is not.
#
#   tests/wine/reliability/interrupted.sh      (product build in $BUILD_WIN, default build/win;
#                                               the environment of $SUITE_ENV_DIR, else one of its own)
#
# KILLED_HOST and NEXT_HOST name the host programs that make the request and
# the next call (default: the build's one for both); a 32-bit and a 64-bit
# host there, in a 64-bit prefix, show that the journal one left is put back
# by the other.
#
# KILLED_APARTMENT=multithreaded (optional): the killed host's thread is in
# the multithreaded apartment, so the library's own thread holds the request.
#
# BETWEEN_HOST (optional) names a host whose library is another build (one
# of the library's first journal layout, see earlier_build.sh): its query
# runs between the kill and the next call, and must leave today's journal.
set -u
root=$(cd "$(dirname "$0")/../../.." && pwd)
build=${BUILD_WIN:-${SUITE_BUILD:-$root/build}/win}
export SUITE_ENV_DIR=${SUITE_ENV_DIR:-${SUITE_BUILD:-$root/build}/interrupt-env}
killed_host=${KILLED_HOST:-$build/tests/wine/korvel_interrupt_host.exe}
next_host=${NEXT_HOST:-$killed_host}
# shellcheck disable=SC1091
. "$root/tests/wine/reliability/session.sh"
session_begin "$killed_host" "$root/tests/wine/env/suite_env.sh" || exit 1
trap 'session_end' EXIT
[ -f "$next_host" ] || { echo "no host $next_host"; exit 1; }
echo "the request: $killed_host; the next call: $next_host"

bare arrange >/dev/null || { echo "the user's settings could not be arranged"; exit 1; }
# What a new process sees with no request in between: the baseline.
before=$(bare report | grep '^after ' | sed 's/^after //')
[ -n "$before" ] || { echo "the user's settings could not be read"; exit 1; }

logwin='C:\\interrupt_standin.log'
logunix=$WINEPREFIX/drive_c/interrupt_standin.log
rm -f "$logunix"
out=$(mktemp)
(export STANDIN_LOG=$logwin HOST_APARTMENT=${KILLED_APARTMENT:-}; RUN_TIMEOUT=120 bare_to "$out" request) &
runner=$!

# Wait until the stand-in has been asked to navigate: the request's settings
# are then applied and the library waits for the document.
for _ in $(seq 1 150); do
    grep -q '^navigate ' "$logunix" 2>/dev/null && break
    sleep 0.2
done
if ! grep -q '^navigate ' "$logunix" 2>/dev/null; then
    echo "the request never reached the stand-in"; tr -d '\r' <"$out"; kill "$runner"; exit 1
fi
sleep 1
# What another process sees while the request is held.
during=$(bare report | grep '^after ' | sed 's/^after //')

host_pid=$(host_pid_of "$runner")
[ -n "$host_pid" ] || { echo "the host's process was not found"; exit 1; }
kill -KILL "$host_pid"
wait "$runner" 2>/dev/null
grep -q 'request-ended' "$out" && { echo "the request ended by itself; nothing was interrupted"; exit 1; }
if [ -n "${KILLED_APARTMENT:-}" ] && ! grep -q "^apartment=$KILLED_APARTMENT hr=0x00000000" "$out"; then
    echo "the killed host was not in the $KILLED_APARTMENT apartment"; tr -d '\r' <"$out"; exit 1
fi
rm -f "$out"

# A call of another build's library in between: it reads and removes only
# its own journal, so today's is still there after it.
# A value there that no build reads shows the other build's own cleaning:
# its key must be gone after the call.
earlier_key='HKCU\Software\Ostrova Quenby\Korvel\Journal'
if [ -n "${BETWEEN_HOST:-}" ]; then
    wine reg add "$earlier_key" /v "PageSetup header" /t REG_BINARY /d 00 /f >/dev/null 2>&1 ||
        { echo "the earlier builds' journal key could not be written"; exit 1; }
    # The browser's version as a 32-bit program reads it in a 64-bit prefix
    # too: the earlier build shows a box where it finds none.
    wine reg add 'HKLM\Software\Microsoft\Internet Explorer\Version Vector' /v IE /d 6.0000 /f /reg:32 \
        >/dev/null 2>&1 || { echo "the browser's version could not be written for 32-bit programs"; exit 1; }
    between=$(BARE_HOST=$BETWEEN_HOST bare query)
    echo "a call of the library beside $BETWEEN_HOST in between:"
    echo "$between" | sed 's/^/  /'
    if ! echo "$between" | grep -q '^after journal=present$'; then
        echo "the call in between removed today's journal"
        bare restore >/dev/null
        exit 1
    fi
    if wine reg query "$earlier_key" >/dev/null 2>&1; then
        echo "the call in between left its own journal key: it is not the build that cleans it"
        bare restore >/dev/null
        exit 1
    fi
fi

# The new process's first call of the library.
after=$(BARE_HOST=$next_host bare query | grep '^after ' | sed 's/^after //')
[ -n "$after" ] || { echo "the new process's query gave nothing"; exit 1; }

echo "setting (as a new process sees it): before -> while held -> after the next process's first call"
changed=0
while IFS= read -r line; do
    key=${line%%=*}; key=${key%% orientation*}
    held=$(echo "$during" | grep -F "$key" | head -n 1)
    now=$(echo "$after" | grep -F "$key" | head -n 1)
    if [ "$line" = "$now" ]; then
        echo "  same     $line   (while held: ${held#"$key"})"
    else
        echo "  CHANGED  $line  ->  $now"
        changed=$((changed + 1))
    fi
done <<<"$before"
echo "settings left changed: $changed"
bare restore >/dev/null
[ "$changed" -eq 0 ]
