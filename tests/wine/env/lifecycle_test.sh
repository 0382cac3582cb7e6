#!/bin/bash
# The environment's life in a folder of its own: start brings everything up
# and writes the environment file, a second start reuses what runs, and stop
# ends exactly the processes start recorded, removes its printers, and leaves
# alone a process whose pid merely matches an old record.
# Usage: lifecycle_test.sh <environment folder>
set -u
script=$(dirname "$0")/suite_env.sh
export SUITE_ENV_DIR=$1
rm -rf "$SUITE_ENV_DIR"
bad=0
fail() { echo "FAIL: $*"; bad=1; }
pid_of() { read -r p _ <"$SUITE_ENV_DIR/state/$1.pid" 2>/dev/null && echo "$p"; }
decoy=
cleanup() {
    bash "$script" stop >/dev/null 2>&1
    [ -n "$decoy" ] && kill "$decoy" 2>/dev/null
}
trap cleanup EXIT

bash "$script" start || { echo "FAIL: start"; exit 1; }
env_file=$SUITE_ENV_DIR/env.sh
[ -f "$env_file" ] || fail "no environment file"
# shellcheck disable=SC1090
. "$env_file"
for v in DISPLAY WINEPREFIX SUITE_PRINTER_A SUITE_PRINTER_B SUITE_PDF_DIR_A SUITE_PDF_DIR_B PRINTER; do
    [ -n "${!v:-}" ] || fail "$v not set by the environment file"
done
[ "$PRINTER" = "$SUITE_PRINTER_A" ] || fail "PRINTER is not printer A"
[ "$SUITE_PDF_DIR_A" != "$SUITE_PDF_DIR_B" ] || fail "both printers share a folder"
[ -d "$SUITE_PDF_DIR_A" ] && [ -d "$SUITE_PDF_DIR_B" ] || fail "PDF folders missing"
lpstat -p "$SUITE_PRINTER_A" >/dev/null 2>&1 || fail "printer A unknown to CUPS"
lpstat -p "$SUITE_PRINTER_B" >/dev/null 2>&1 || fail "printer B unknown to CUPS"
xvfb=$(pid_of xvfb); server=$(pid_of wineserver)
kill -0 "$xvfb" 2>/dev/null || fail "recorded Xvfb $xvfb not running"
kill -0 "$server" 2>/dev/null || fail "recorded wineserver $server not running"
[ "$(readlink "/proc/$xvfb/exe" 2>/dev/null)" = "$(readlink -f "$(command -v Xvfb)")" ] || fail "pid $xvfb is not Xvfb"

bash "$script" start || fail "second start"
[ "$(pid_of xvfb)" = "$xvfb" ] || fail "second start replaced Xvfb"
[ "$(pid_of wineserver)" = "$server" ] || fail "second start replaced the wineserver"
display_before=$DISPLAY
. "$env_file"
[ "$DISPLAY" = "$display_before" ] || fail "second start moved the display"

# A queue of ours that lost its cups-pdf configuration (a run cut short
# while the scheduler was down) gets it back at the next start.
rm -f "/etc/cups/cups-pdf-$SUITE_PRINTER_B.conf"
bash "$script" start >/dev/null || fail "start after a lost configuration"
grep -qx "Out $SUITE_PDF_DIR_B" "/etc/cups/cups-pdf-$SUITE_PRINTER_B.conf" 2>/dev/null \
    || fail "printer B's cups-pdf configuration not written again on reuse"

# A record whose pid now belongs to another process (same pid, other start
# time) must not get that process stopped.
if [ ! -f "$SUITE_ENV_DIR/state/cupsd.pid" ]; then
    sleep 120 &
    decoy=$!
    echo "$decoy 1" >"$SUITE_ENV_DIR/state/cupsd.pid"
fi

bash "$script" stop || fail "stop"
for i in $(seq 1 50); do kill -0 "$xvfb" 2>/dev/null || kill -0 "$server" 2>/dev/null || break; sleep 0.1; done
kill -0 "$xvfb" 2>/dev/null && fail "Xvfb $xvfb still running after stop"
kill -0 "$server" 2>/dev/null && fail "wineserver $server still running after stop"
lpstat -p "$SUITE_PRINTER_A" >/dev/null 2>&1 && fail "printer A left behind"
lpstat -p "$SUITE_PRINTER_B" >/dev/null 2>&1 && fail "printer B left behind"
[ -f "/etc/cups/cups-pdf-$SUITE_PRINTER_A.conf" ] && fail "printer A's cups-pdf configuration left behind"
[ -f "$env_file" ] && fail "environment file left after stop"
if [ -n "$decoy" ]; then
    kill -0 "$decoy" 2>/dev/null || fail "stop ended process $decoy it had not started"
fi
lpstat -r >/dev/null 2>&1 || true
[ $bad -eq 0 ] && echo "lifecycle: as expected"
exit $bad
