#!/bin/bash
# Shared by the reliability scripts that run several host processes one after
# another, and side by side, in one Windows session (sourced, not run).
#
#   session_begin HOST_EXE ENV_SCRIPT   the environment of $SUITE_ENV_DIR (the
#                                       one CTest's fixture started, or one of
#                                       its own, stopped again at the end), and
#                                       a holder process for the whole session
#   bare ARGS...                        runs the host without PRINTER; its output
#                                       (BARE_HOST=EXE runs another host instead,
#                                       e.g. one of the other bitness)
#   bare_to FILE ARGS...                the same, output into FILE (for runs in
#                                       the background)
#   host_pid_of RUNNER_PID              the Linux process of a host started in the background
#   session_end                         ends the holder, and the environment if it is ours
#
# Without PRINTER: Wine would otherwise make that printer the default again
# when a program starts, hiding what a request left. And a Windows process
# that lives through the whole session: with none alive, a program's start
# makes Wine reload the printers and take the default printer from CUPS.
session_host=""
session_env_script=""
session_own_env=""
session_holder=""

session_begin() {
    session_host=$1
    session_env_script=$2
    [ -f "$session_host" ] || { echo "build the product first: $session_host is missing" >&2; return 1; }
    if [ ! -f "$SUITE_ENV_DIR/env.sh" ]; then
        local log; log=$(mktemp)
        bash "$session_env_script" start </dev/null >"$log" 2>&1 || { cat "$log"; rm -f "$log"; return 1; }
        rm -f "$log"
        session_own_env=1
    fi
    # shellcheck disable=SC1091
    . "$SUITE_ENV_DIR/env.sh"
    RUN_TIMEOUT=900 bare_to /dev/null hold &
    session_holder=$!
    sleep 2
}

bare_to() {
    local out=$1; shift
    (unset PRINTER; timeout --kill-after=10 "${RUN_TIMEOUT:-120}" wine "${BARE_HOST:-$session_host}" "$@" \
        </dev/null >"$out" 2>&1)
}

bare() {
    local out; out=$(mktemp)
    bare_to "$out" "$@"
    local rc=$?
    tr -d '\r' <"$out"
    rm -f "$out"
    return $rc
}

session_descendants() { local p; for p in $(pgrep -P "$1"); do echo "$p"; session_descendants "$p"; done; }

host_pid_of() {
    local p found=""
    for p in $(session_descendants "$1"); do
        tr '\0' ' ' <"/proc/$p/cmdline" 2>/dev/null | grep -q "$(basename "$session_host")" && found=$p
    done
    echo "$found"
}

session_end() {
    if [ -n "$session_holder" ]; then
        local p
        for p in $(session_descendants "$session_holder"); do
            tr '\0' ' ' <"/proc/$p/cmdline" 2>/dev/null | grep -q "$(basename "$session_host")" && kill "$p" 2>/dev/null
        done
        wait "$session_holder" 2>/dev/null
        session_holder=""
    fi
    [ -n "$session_own_env" ] && bash "$session_env_script" stop >/dev/null 2>&1
    session_own_env=""
}
