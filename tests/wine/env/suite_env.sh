#!/bin/bash
# The environment the Windows host programs run in: a private Wine prefix
# (32-bit, or 64-bit where 64-bit and 32-bit programs both run), a private X display, a CUPS scheduler with two PDF printers, and a
# persistent wineserver. Everything this script starts is recorded by process
# id under the environment folder, and `stop` ends exactly those processes.
#
#   suite_env.sh start          create or reuse the environment, write env.sh
#   suite_env.sh run EXE [ARGS] run a Windows program in it; its exit code is ours
#   suite_env.sh stop           stop what `start` started, remove its printers
#   suite_env.sh status         print the environment file
#
# SUITE_ENV_DIR chooses the folder (default: ./wine-env under the current folder).
# SUITE_WINE_ARCH chooses the prefix a `start` makes: win32 (the default) or
# win64; a prefix keeps the kind it was made with.
# SUITE_RUN_TIMEOUT bounds one `run` in seconds (default 240).
set -u

ENV_DIR=${SUITE_ENV_DIR:-$PWD/wine-env}
STATE=$ENV_DIR/state
ENV_FILE=$ENV_DIR/env.sh

log() { echo "suite_env: $*" >&2; }
die() { log "$*"; exit 1; }

# A short tag unique to this environment folder, so that two build trees on one
# machine get printers of their own.
env_tag() { printf '%s' "$ENV_DIR" | md5sum | cut -c1-6; }

pid_alive() { [ -n "${1:-}" ] && kill -0 "$1" 2>/dev/null; }

# Start time of a process (clock ticks since boot): with the pid it names one
# process, even after the pid is reused by another.
start_time() { awk '{ sub(/^.*\) /, ""); print $20 }' "/proc/$1/stat" 2>/dev/null; }

# record NAME PID: remember a process we started.
record() { mkdir -p "$STATE"; echo "$2 $(start_time "$2")" >"$STATE/$1.pid"; }
# The pid recorded under NAME while that very process lives, else nothing.
recorded() {
    local pid since
    [ -f "$STATE/$1.pid" ] || return 0
    read -r pid since <"$STATE/$1.pid" || return 0
    [ -n "$pid" ] && [ -n "$since" ] && [ "$(start_time "$pid")" = "$since" ] && echo "$pid"
    return 0
}

# wait_for SECONDS COMMAND...: poll until the command succeeds.
wait_for() {
    local limit=$1; shift
    local end=$((SECONDS + limit))
    while ! "$@" >/dev/null 2>&1; do
        [ $SECONDS -ge $end ] && return 1
        sleep 0.2
    done
}

free_display() {
    local n
    for n in $(seq 90 199); do
        if [ ! -e /tmp/.X11-unix/X$n ] && [ ! -e /tmp/.X$n-lock ]; then
            echo $n; return 0
        fi
    done
    return 1
}

start_xvfb() {
    local pid; pid=$(recorded xvfb)
    if pid_alive "$pid" && [ -f "$STATE/display" ]; then
        DISPLAY_NUM=$(cat "$STATE/display"); return 0
    fi
    local try
    for try in 1 2 3 4 5; do
        DISPLAY_NUM=$(free_display) || die "no free X display number"
        Xvfb ":$DISPLAY_NUM" -screen 0 1280x1024x24 -nolisten tcp >"$ENV_DIR/xvfb.log" 2>&1 &
        record xvfb $!
        echo "$DISPLAY_NUM" >"$STATE/display"
        # Another environment starting at the same moment may have taken the
        # number: then our server exits and we try the next free one.
        if wait_for 20 test -S "/tmp/.X11-unix/X$DISPLAY_NUM" && sleep 0.3 && pid_alive "$(recorded xvfb)"; then
            break
        fi
        stop_pid xvfb
        [ $try -eq 5 ] && die "Xvfb did not come up (see $ENV_DIR/xvfb.log)"
    done
    log "Xvfb on :$DISPLAY_NUM (pid $(recorded xvfb))"
}

scheduler_up() { lpstat -r 2>/dev/null | grep -q "is running"; }

start_cups() {
    if scheduler_up; then
        log "using the running CUPS scheduler"
        return 0
    fi
    local pid; pid=$(recorded cupsd)
    if pid_alive "$pid"; then
        wait_for 20 scheduler_up || die "our cupsd (pid $pid) does not answer"
        return 0
    fi
    mkdir -p /run/cups /var/spool/cups /var/cache/cups /var/log/cups 2>/dev/null
    # -f keeps cupsd in the foreground so the pid we record is the scheduler's.
    cupsd -f >"$ENV_DIR/cupsd.log" 2>&1 &
    record cupsd $!
    wait_for 30 scheduler_up || die "cupsd did not answer (see $ENV_DIR/cupsd.log)"
    log "started cupsd (pid $(recorded cupsd))"
}

# Environments on this machine that are started, so that a scheduler one of
# them started is not stopped under another.
USERS_DIR=/run/suite_env/users
register_user() { mkdir -p "$USERS_DIR" && echo "$ENV_DIR" >"$USERS_DIR/$(env_tag)"; }
unregister_user() { rm -f "$USERS_DIR/$(env_tag)"; }
live_user() {
    local f dir
    for f in "$USERS_DIR"/*; do
        [ -f "$f" ] || continue
        dir=$(cat "$f")
        [ "$dir" = "$ENV_DIR" ] && continue
        if pid_alive "$(STATE=$dir/state recorded wineserver)"; then echo "$dir"; return 0; fi
        rm -f "$f"
    done
    return 1
}

cups_pdf_ppd() {
    local p
    for p in /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd /usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd \
             /usr/share/cups/model/CUPS-PDF_opt.ppd /usr/share/cups/model/CUPS-PDF.ppd; do
        [ -f "$p" ] && { echo "$p"; return 0; }
    done
    return 1
}

# add_printer NAME OUTDIR: a cups-pdf queue writing into OUTDIR. The device URI
# cups-pdf:/NAME makes the backend read /etc/cups/cups-pdf-NAME.conf.
write_pdf_conf() {
    local name=$1 out=$2
    mkdir -p "$out"
    cat >"/etc/cups/cups-pdf-$name.conf" <<CONF
Out $out
AnonDirName $out
CONF
}

add_printer() {
    local name=$1 out=$2 ppd
    ppd=$(cups_pdf_ppd) || die "no cups-pdf PPD found (is printer-driver-cups-pdf installed?)"
    write_pdf_conf "$name" "$out"
    lpadmin -p "$name" -E -v "cups-pdf:/$name" -P "$ppd" -o printer-error-policy=abort-job \
        || die "lpadmin could not add $name"
    cupsenable "$name" 2>/dev/null
    cupsaccept "$name" 2>/dev/null
    echo "$name" >>"$STATE/printers"
}

start_printers() {
    local tag; tag=$(env_tag)
    PRINTER_A=SuitePDF_A_$tag
    PRINTER_B=SuitePDF_B_$tag
    PDF_A=$ENV_DIR/pdf/A
    PDF_B=$ENV_DIR/pdf/B
    reuse_or_add_printer "$PRINTER_A" "$PDF_A"
    reuse_or_add_printer "$PRINTER_B" "$PDF_B"
}

# A queue of this environment that CUPS still knows (from a run cut short, say
# while the scheduler was down, so stop could not remove it) is reused, with
# its configuration written again: without it cups-pdf writes into its own
# default folder. It is this environment's (its name carries the tag), so
# stop removes it.
reuse_or_add_printer() {
    local name=$1 out=$2
    if lpstat -p "$name" >/dev/null 2>&1; then
        write_pdf_conf "$name" "$out"
        grep -qx "$name" "$STATE/printers" 2>/dev/null || echo "$name" >>"$STATE/printers"
    else
        add_printer "$name" "$out"
    fi
}

# The kind of prefix: the one recorded when it was made, else the one asked for.
prefix_arch() {
    if [ -f "$STATE/prefix-arch" ]; then cat "$STATE/prefix-arch"; else echo "${SUITE_WINE_ARCH:-win32}"; fi
}

wine_env() {
    export WINEPREFIX=$ENV_DIR/prefix
    WINEARCH=$(prefix_arch)
    case "$WINEARCH" in
        win32|win64) ;;
        *) die "SUITE_WINE_ARCH is win32 or win64, not $WINEARCH" ;;
    esac
    export WINEARCH
    # No mono or gecko installer prompts, no debug noise.
    export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"
    export WINEDEBUG=${WINEDEBUG:--all}
    export DISPLAY=:$DISPLAY_NUM
}

start_wine() {
    wine_env
    mkdir -p "$WINEPREFIX"
    local pid; pid=$(recorded wineserver)
    if ! pid_alive "$pid"; then
        # -f: stay in the foreground, so $! is the server; -p: persist between programs.
        wineserver -f -p >"$ENV_DIR/wineserver.log" 2>&1 &
        record wineserver $!
        fresh_server=1
        sleep 0.5
        pid_alive "$(recorded wineserver)" || die "wineserver did not start (see $ENV_DIR/wineserver.log)"
        log "wineserver pid $(recorded wineserver)"
    fi
    if [ -n "${SUITE_WINE_ARCH:-}" ] && [ "$SUITE_WINE_ARCH" != "$WINEARCH" ]; then
        die "the prefix in $ENV_DIR is $WINEARCH, not $SUITE_WINE_ARCH: use another folder"
    fi
    if [ ! -f "$STATE/prefix-ready" ] || [ ! -d "$WINEPREFIX/drive_c" ]; then
        log "creating the $WINEARCH Wine prefix (once per build tree)"
        echo "$WINEARCH" >"$STATE/prefix-arch"
        timeout 240 wineboot -i >"$ENV_DIR/wineboot.log" 2>&1 || die "wineboot failed (see $ENV_DIR/wineboot.log)"
        # A fresh prefix knows txtfile but not the .txt extension that Windows
        # maps to it; host tests open text files as on Windows. A 64-bit
        # prefix gets it in both views of the registry, for hosts of either kind.
        local views=(/reg:32)
        [ "$WINEARCH" = win64 ] && views=(/reg:32 /reg:64)
        local view
        for view in "${views[@]}"; do
            timeout 60 wine reg add 'HKCR\.txt' /ve /d txtfile /f "$view" >>"$ENV_DIR/wineboot.log" 2>&1 \
                || die "could not register .txt in the prefix"
        done
        touch "$STATE/prefix-ready"
    elif [ "${fresh_server:-0}" = 1 ]; then
        # Starts the prefix's services now, with our log as their output, so
        # they do not hold on to the output of the first test that runs.
        timeout 120 wineboot >>"$ENV_DIR/wineboot.log" 2>&1 || die "wineboot failed (see $ENV_DIR/wineboot.log)"
    fi
}

write_env_file() {
    local winA winB
    winA="Z:$(echo "$PDF_A" | tr '/' '\\')"
    winB="Z:$(echo "$PDF_B" | tr '/' '\\')"
    {
        echo "# Written by suite_env.sh start; source it to reach the environment."
        printf 'export SUITE_ENV_DIR=%q\n' "$ENV_DIR"
        printf 'export DISPLAY=%q\n' ":$DISPLAY_NUM"
        printf 'export WINEPREFIX=%q\n' "$WINEPREFIX"
        printf 'export WINEARCH=%q\n' "$WINEARCH"
        printf 'export WINEDLLOVERRIDES=%q\n' "$WINEDLLOVERRIDES"
        printf 'export WINEDEBUG=%q\n' "$WINEDEBUG"
        printf 'export SUITE_PRINTER_A=%q\n' "$PRINTER_A"
        printf 'export SUITE_PRINTER_B=%q\n' "$PRINTER_B"
        printf 'export SUITE_PDF_DIR_A=%q\n' "$PDF_A"
        printf 'export SUITE_PDF_DIR_B=%q\n' "$PDF_B"
        printf 'export SUITE_PDF_WINDIR_A=%q\n' "$winA"
        printf 'export SUITE_PDF_WINDIR_B=%q\n' "$winB"
        # Wine takes its default printer from PRINTER when a program starts.
        printf 'export PRINTER=%q\n' "$PRINTER_A"
    } >"$ENV_FILE"
}

# What a test changed in the prefix and must put back (a key's access list,
# say) it leaves here as a script, state/undo/NAME.sh, before it changes
# anything, and removes once it has put it back. A run cut short leaves the
# script: the next start or stop runs it, with the environment's variables,
# so that no later test meets the change. One that fails stays for the next.
run_undo() {
    local f
    for f in "$STATE"/undo/*.sh; do
        [ -f "$f" ] || continue
        if timeout 120 bash "$f" >>"$ENV_DIR/undo.log" 2>&1; then
            log "put back what a test cut short left: $(basename "$f" .sh)"
            rm -f "$f"
        else
            log "could not put back $(basename "$f" .sh) (see $ENV_DIR/undo.log)"
        fi
    done
}

cmd_start() {
    mkdir -p "$ENV_DIR" "$STATE"
    command -v Xvfb >/dev/null || die "Xvfb is not installed"
    command -v wine >/dev/null || die "wine is not installed"
    command -v cupsd >/dev/null || die "cups is not installed"
    start_xvfb
    start_cups
    start_printers
    start_wine
    register_user
    write_env_file
    ( . "$ENV_FILE"; run_undo )
    log "ready: $ENV_FILE"
}

# Ends one recorded process: TERM, a bounded wait, then KILL.
stop_pid() {
    local name=$1 pid; pid=$(recorded "$name")
    if [ -z "$pid" ]; then
        rm -f "$STATE/$name.pid"
        return 0
    fi
    if pid_alive "$pid"; then
        kill "$pid" 2>/dev/null
        local i
        for i in $(seq 1 50); do pid_alive "$pid" || break; sleep 0.1; done
        pid_alive "$pid" && kill -9 "$pid" 2>/dev/null
        log "stopped $name (pid $pid)"
    fi
    rm -f "$STATE/$name.pid"
}

cmd_stop() {
    [ -d "$STATE" ] || { log "nothing to stop in $ENV_DIR"; return 0; }
    if [ -f "$STATE/wineserver.pid" ] && [ -f "$ENV_FILE" ]; then
        # Ends the Windows processes of our private prefix only (services,
        # programs a test left open), then the server itself.
        ( . "$ENV_FILE"; run_undo; timeout 20 wineserver -k 2>/dev/null )
    fi
    stop_pid wineserver
    if [ -f "$STATE/printers" ]; then
        local p
        while read -r p; do
            [ -n "$p" ] || continue
            lpadmin -x "$p" 2>/dev/null
            rm -f "/etc/cups/cups-pdf-$p.conf"
        done <"$STATE/printers"
        rm -f "$STATE/printers"
    fi
    unregister_user
    local heir
    if [ -f "$STATE/cupsd.pid" ] && heir=$(live_user); then
        # Another environment on this machine prints through the scheduler we
        # started: it becomes that environment's to stop.
        mv "$STATE/cupsd.pid" "$heir/state/cupsd.pid"
        log "left cupsd running for $heir"
    fi
    stop_pid cupsd
    stop_pid xvfb
    rm -f "$STATE/display" "$ENV_FILE"
}

cmd_run() {
    [ $# -ge 1 ] || die "usage: suite_env.sh run EXE [ARGS...]"
    [ -f "$ENV_FILE" ] || die "the environment is not started ($ENV_FILE missing)"
    # shellcheck disable=SC1090
    . "$ENV_FILE"
    pid_alive "$(recorded wineserver)" || die "the wineserver of this environment is not running"
    local exe=$1; shift
    [ -f "$exe" ] || die "no such program: $exe"
    # The program's output goes through a file: processes Wine starts on its
    # behalf (its services, programs the shell opened) inherit that file and
    # not our caller's pipe, which would otherwise stay open after the program ends.
    mkdir -p "$ENV_DIR/runs"
    local out; out=$(mktemp "$ENV_DIR/runs/run.XXXXXX")
    timeout --kill-after=10 "${SUITE_RUN_TIMEOUT:-240}" wine "$exe" "$@" </dev/null >"$out" 2>&1
    local rc=$?
    cat "$out"
    rm -f "$out"
    [ $rc -eq 124 ] && log "$exe timed out after ${SUITE_RUN_TIMEOUT:-240}s"
    return $rc
}

case "${1:-}" in
    start) cmd_start ;;
    stop) cmd_stop ;;
    run) shift; cmd_run "$@" ;;
    status) [ -f "$ENV_FILE" ] && cat "$ENV_FILE" || { log "not started"; exit 1; } ;;
    *) echo "usage: $0 start|stop|run EXE [ARGS...]|status" >&2; exit 2 ;;
esac
