#!/bin/bash
# Runs a host program in the Wine environment with browser version 6.0 in
# place (the previous value is put back afterwards), optionally with the
# expected paper name as its argument.
#   run_host.sh <suite_env.sh> <browser_version.exe> <program> [--paper] [ARGS...]
set -u
env_script=$1 helper=$2 exe=$3
shift 3
env_file=${SUITE_ENV_DIR:?}/env.sh
[ -f "$env_file" ] || { echo "run_host.sh: the environment is not started" >&2; exit 1; }
args=()
if [ "${1:-}" = "--paper" ]; then
  shift
  paper=$(. "$env_file" && bash "$(dirname "$0")/expected_paper.sh") || exit 1
  echo "expected paper: $paper"
  args+=("$paper")
fi
args+=("$@")
save="$(dirname "$exe")/browser_version.$$.saved"
save_win="Z:$(echo "$save" | tr '/' '\\')"
bash "$env_script" run "$helper" set 6.0000 "$save_win" || { echo "run_host.sh: cannot set the browser version" >&2; exit 1; }
bash "$env_script" run "$exe" "${args[@]}"
rc=$?
bash "$env_script" run "$helper" restore "$save_win" || echo "run_host.sh: cannot restore the browser version" >&2
exit $rc
