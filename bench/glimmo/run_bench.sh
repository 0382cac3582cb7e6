#!/bin/bash
# Benchmark of Glimmo.exe under Wine with a 1920 x 1080 window. Starts what it
# needs on its own (a 1920 x 1200 display, a CUPS scheduler unless one runs,
# a cups-pdf printer, a private Wine prefix and its server), runs
# glimmo_bench.exe, prints its figures, and stops exactly what it started.
#   bench/glimmo/run_bench.sh [BUILD_WIN] [ROUNDS]
set -u
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD_WIN=$(cd "${1:-$ROOT/build/win}" && pwd)
ROUNDS=${2:-5}
BENCH=$BUILD_WIN/tests/wine/glimmo_bench.exe
GLIMMO=$BUILD_WIN/snapshot/Glimmo.exe
[ -f "$BENCH" ] && [ -f "$GLIMMO" ] || { echo "build $BENCH and $GLIMMO first"; exit 1; }
WORK=${GLIMMO_BENCH_DIR:-$BUILD_WIN/glimmo-bench}
mkdir -p "$WORK/pdf"
PRINTER_NAME=GlimmoBench_$$
xvfb_pid= cupsd_pid= server_pid= printer_added=

stop_all() {
    if [ -n "$server_pid" ]; then
        timeout 20 wineserver -k 2>/dev/null   # our prefix's programs, then the server
        kill "$server_pid" 2>/dev/null
    fi
    if [ -n "$printer_added" ]; then
        lpadmin -x "$PRINTER_NAME" 2>/dev/null
        rm -f "/etc/cups/cups-pdf-$PRINTER_NAME.conf"
    fi
    [ -n "$cupsd_pid" ] && kill "$cupsd_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
}
trap stop_all EXIT

for n in $(seq 150 199); do
    [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] || break
done
Xvfb ":$n" -screen 0 1920x1200x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
xvfb_pid=$!
for i in $(seq 1 100); do [ -S /tmp/.X11-unix/X$n ] && break; sleep 0.1; done

if ! lpstat -r 2>/dev/null | grep -q "is running"; then
    mkdir -p /run/cups /var/spool/cups /var/cache/cups /var/log/cups
    cupsd -f >"$WORK/cupsd.log" 2>&1 &
    cupsd_pid=$!
    for i in $(seq 1 100); do lpstat -r 2>/dev/null | grep -q "is running" && break; sleep 0.2; done
fi
ppd=$(ls /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd /usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd 2>/dev/null | head -1)
printf 'Out %s\nAnonDirName %s\n' "$WORK/pdf" "$WORK/pdf" >"/etc/cups/cups-pdf-$PRINTER_NAME.conf"
lpadmin -p "$PRINTER_NAME" -E -v "cups-pdf:/$PRINTER_NAME" -P "$ppd" 2>/dev/null && printer_added=1
[ -n "$printer_added" ] || { echo "could not add the printer"; exit 1; }

export WINEPREFIX=$WORK/prefix WINEARCH=win32 WINEDEBUG=-all DISPLAY=:$n PRINTER=$PRINTER_NAME
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"
wineserver -f -p >"$WORK/wineserver.log" 2>&1 &
server_pid=$!
sleep 0.5
[ -d "$WINEPREFIX/drive_c" ] || timeout 240 wineboot -i >"$WORK/wineboot.log" 2>&1
timeout 900 wine "$BENCH" "Z:$(echo "$GLIMMO" | tr '/' '\\')" "$ROUNDS" | tr -d '\r'
