#!/bin/bash
# Benchmark of Glimmo.exe under Wine with a window of each size given
# (default 1920x1080 and 3840x2160): its time and its peak memory against its
# floor (glimmo_floor.exe), and the size of the device-independent copy.
# Starts what it needs on its own (a display as large as the largest window, a
# CUPS scheduler unless one runs, a cups-pdf printer, a private Wine prefix and
# its server), runs glimmo_bench.exe, prints its figures, and stops exactly
# what it started.
#   bench/glimmo/run_bench.sh [BUILD_WIN] [ROUNDS] [WIDTHxHEIGHT ...]
#   GLIMMO_EXE=path/Glimmo.exe    measure another build of Glimmo.exe
set -u
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD_WIN=$(cd "${1:-$ROOT/build/win}" && pwd)
ROUNDS=${2:-5}
shift 2 2>/dev/null || shift $#
SIZES=${*:-1920x1080 3840x2160}
BENCH=$BUILD_WIN/tests/wine/glimmo_bench.exe
FLOOR=$BUILD_WIN/tests/wine/glimmo_floor.exe
GLIMMO=${GLIMMO_EXE:-$BUILD_WIN/snapshot/Glimmo.exe}
for f in "$BENCH" "$FLOOR" "$GLIMMO"; do [ -f "$f" ] || { echo "build $f first"; exit 1; }; done
screen_w=0 screen_h=0
for size in $SIZES; do
    w=${size%x*} h=${size#*x}
    [ "$w" -gt "$screen_w" ] && screen_w=$w
    [ "$h" -gt "$screen_h" ] && screen_h=$h
done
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
Xvfb ":$n" -screen 0 "${screen_w}x${screen_h}x24" -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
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
winpath() { echo "Z:$(readlink -f "$1" | tr '/' '\\')"; }
# shellcheck disable=SC2086
timeout 1800 wine "$BENCH" "$(winpath "$GLIMMO")" "$(winpath "$FLOOR")" "$ROUNDS" $SIZES | tr -d '\r'
