#!/bin/bash
# One Glimmo case under Wine: runs the host test program for the case (it puts
# the blocks window in front, runs Glimmo.exe and writes what the page must
# show), then checks the printed PDF.
#   run_case.sh ENV_SCRIPT HOST_EXE GLIMMO_EXE CASE CHECKER
set -u
env_script=$1 host=$2 glimmo=$3 case=$4 checker=$5
work=$(mktemp -d "${TMPDIR:-/tmp}/glimmo_case.XXXXXX")
result=$work/expect.txt
winpath() { echo "Z:$(readlink -f "$1" | tr '/' '\\')"; }
export GLIMMO_EXE; GLIMMO_EXE=$(winpath "$glimmo")
export GLIMMO_RESULT; GLIMMO_RESULT="Z:$(echo "$result" | tr '/' '\\')"
bash "$env_script" run "$host" "$case"
rc=$?
if [ $rc -eq 0 ]; then
    if [ -f "$result" ]; then
        python3 "$checker" "$result"
        rc=$?
    else
        echo "FAIL: the host test wrote no expectation"
        rc=1
    fi
fi
rm -rf "$work"
exit $rc
