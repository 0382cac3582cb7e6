#!/bin/bash
# A host whose thread is in the multithreaded apartment (a .NET console
# program without [STAThread], a service) prints and previews through the
# real Korvel.dll: the library runs each request on a thread of its own. The
# print must give 1 and a PDF with the request's settings (printer B, A4
# landscape, one-inch margins, its header and footer); the preview must give
# 1 with the request's header in place while it is open; the library's
# dialog must be owned by the host's window, which stays disabled meanwhile;
# a message another thread sends the host's window while the request runs
# must be answered (the waiting host takes sent messages); and after each
# the user's settings (page-setup values byte for byte, the default-printer
# entry as another program wrote it, both printers' defaults) are back.
# Exits 1 otherwise.
#
#   tests/wine/reliability/apartment.sh      (product build in $BUILD_WIN, default build/win;
#                                             the environment of $SUITE_ENV_DIR, else one of its own)
#
# HOST names the host program (default: the build's); the x64 build's is a
# 64-bit host.
set -u
root=$(cd "$(dirname "$0")/../../.." && pwd)
build=${BUILD_WIN:-${SUITE_BUILD:-$root/build}/win}
export SUITE_ENV_DIR=${SUITE_ENV_DIR:-${SUITE_BUILD:-$root/build}/apartment-env}
host=${HOST:-$build/tests/wine/korvel_interrupt_host.exe}
# shellcheck disable=SC1091
. "$root/tests/wine/reliability/session.sh"
session_begin "$host" "$root/tests/wine/env/suite_env.sh" || exit 1
trap 'session_end' EXIT
echo "the host: $host, in the multithreaded apartment"

fail=0
bad() { echo "FAIL $*"; fail=1; }
tick() { echo "$1" | sed -n "s/^$2.*tick=\([0-9]*\).*/\1/p" | head -n 1; }
settings() { bare report | grep '^after ' | sed 's/^after //'; }
expect_back() {
    local now; now=$(settings)
    if [ "$now" != "$before" ]; then
        bad "the user's settings are not back after the $1:"
        diff <(echo "$before") <(echo "$now") | grep '^[<>]' | sed 's/^/  /'
    else
        echo "the user's settings are back after the $1"
    fi
}
expect_line() { echo "$1" | grep -qxF "$2" || bad "$3 (no line '$2')"; }

bare arrange-other >/dev/null || { echo "the user's settings could not be arranged"; exit 1; }
before=$(settings)
[ -n "$before" ] || { echo "the user's settings could not be read"; exit 1; }

drive=$WINEPREFIX/drive_c
printf '<html><head><title>Multithreaded Host Page</title></head><body><p>Body of Multithreaded Host Page</p></body></html>\n' \
    >"$drive/multithreaded.html"
pdfs_b_before=$(ls "$SUITE_PDF_DIR_B" 2>/dev/null)

# The print: its page held back three seconds, a message sent to the host's
# window one second in.
out=$(HOST_APARTMENT=multithreaded STANDIN_DELAY_MS=3000 STANDIN_LOG='C:\multithreaded.log' \
      RUN_TIMEOUT=120 bare print B 'C:\multithreaded.html' A4 2 "100|100|100|100" \
      "Multithreaded host header&bMTA Right" "Multithreaded host footer&bMTA End" 1000)
rc=$?
echo "print:"; echo "$out" | sed 's/^/  /'
[ "$rc" -eq 0 ] || bad "the print did not give 1"
echo "$out" | grep -q '^apartment=multithreaded hr=0x00000000$' || bad "the host did not enter the multithreaded apartment"
expect_line "$out" "dialog seen=yes owned-by-host=yes host-disabled=yes other-thread=yes host-enabled-after=yes" \
    "the print's dialog was not the library's own thread's, owned by the host's window and disabling it"
returned=$(tick "$out" print-returned)
answered=$(tick "$out" answered=yes)
if [ -z "$answered" ]; then
    bad "the host's window did not answer the message sent to it while it waited"
elif [ -n "$returned" ] && [ "$answered" -ge "$returned" ]; then
    bad "the host's window answered only after the request returned"
fi
expect_back print

pdf=""
for _ in $(seq 1 150); do
    for f in $(ls "$SUITE_PDF_DIR_B" 2>/dev/null); do
        grep -qxF "$f" <<<"$pdfs_b_before" || pdf=$f
    done
    [ -n "$pdf" ] && break
    sleep 0.2
done
if [ -z "$pdf" ]; then
    bad "no PDF from the print"
else
    sleep 1  # cups-pdf finishes writing the file
    manifest=$(mktemp)
    echo "hosts_multithreaded B $pdf" >"$manifest"
    python3 "$root/tests/wine/print/check_pdfs.py" "$manifest" || fail=1
    rm -f "$manifest"
fi

# The preview, closed by the user once it is open.
out=$(HOST_APARTMENT=multithreaded STANDIN_LOG='C:\multithreaded_preview.log' RUN_TIMEOUT=120 \
      bare preview A 'C:\multithreaded.html' Legal 1 "50|50|50|50" "Preview from the MTA&bRight" "Its footer")
rc=$?
echo "preview:"; echo "$out" | sed 's/^/  /'
[ "$rc" -eq 0 ] || bad "the preview did not give 1"
expect_line "$out" "dialog seen=yes owned-by-host=yes host-disabled=yes other-thread=yes host-enabled-after=yes" \
    "the preview's dialog was not the library's own thread's, owned by the host's window and disabling it"
expect_line "$out" 'preview closed=yes header=type 1 "Preview from the MTA&bRight\x00"' \
    "the open preview did not have the request's header"
expect_back preview

bare restore >/dev/null
exit $fail
