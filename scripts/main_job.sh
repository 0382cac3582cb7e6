#!/bin/bash
# The suite's main job, from a fresh machine or a clean clone:
#
#   bash scripts/main_job.sh
#
# Installs what is missing, builds the binaries, starts the Wine environment
# (private prefix, display, PDF printers), runs the steps, and stops what it
# started. The steps are scripts/main_job.d/NN-name.sh, run in order; each is
# sourced in a subshell with the environment's variables (see
# tests/wine/README.md) and these helpers:
#   run_windows EXE [ARGS]   run a Windows program in the environment
#   MAIN_JOB_OUT             folder for the job's outputs (sample files, PDFs)
#   BUILD_WIN                the product build folder
#   BUILD_WIN64              the x64 build folder (the 64-bit Korvel.dll, and a
#                            64-bit KorvelPrint.exe and stand-in to drive it)
#   SUITE_BUILD, ENV_SCRIPT  the build root, the environment script (a step may
#                            start an environment of its own, e.g. a 64-bit one)
# Adding a step is adding a file there. The exit code is non-zero when a step failed.
set -u
export SUITE_ROOT; SUITE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
SUITE_BUILD=${SUITE_BUILD:-$SUITE_ROOT/build}
export BUILD_WIN=$SUITE_BUILD/win
export BUILD_WIN64=$SUITE_BUILD/win64
export SUITE_BUILD
export MAIN_JOB_OUT=$SUITE_BUILD/main-job
export SUITE_ENV_DIR=$SUITE_BUILD/main-job-env
export DEBIAN_FRONTEND=noninteractive
JOBS=${SUITE_JOBS:-$(nproc 2>/dev/null || echo 4)}
ENV_SCRIPT=$SUITE_ROOT/tests/wine/env/suite_env.sh

bash "$SUITE_ROOT/scripts/install_deps.sh" </dev/null || exit 1

echo "=== building the binaries"
cmake -S "$SUITE_ROOT" -B "$BUILD_WIN" -DCMAKE_TOOLCHAIN_FILE="$SUITE_ROOT/cmake/mingw-i686.cmake" >/dev/null || exit 1
cmake --build "$BUILD_WIN" -j"$JOBS" >"$SUITE_BUILD/main-job-build.log" 2>&1 \
    || { tail -n 40 "$SUITE_BUILD/main-job-build.log"; echo "the build failed"; exit 1; }
cmake -S "$SUITE_ROOT" -B "$BUILD_WIN64" -DCMAKE_TOOLCHAIN_FILE="$SUITE_ROOT/cmake/mingw-x86_64.cmake" \
    -DSUITE_WIN32_BUILD="$BUILD_WIN" >/dev/null || exit 1
cmake --build "$BUILD_WIN64" -j"$JOBS" --target KorvelPrint KorvelPrint_library standin_browser \
    >"$SUITE_BUILD/main-job-build64.log" 2>&1 \
    || { tail -n 40 "$SUITE_BUILD/main-job-build64.log"; echo "the x64 build failed"; exit 1; }

echo "=== starting the environment"
bash "$ENV_SCRIPT" start </dev/null || { bash "$ENV_SCRIPT" stop; exit 1; }
trap 'echo "=== stopping the environment"; bash "$ENV_SCRIPT" stop' EXIT
# shellcheck disable=SC1091
. "$SUITE_ENV_DIR/env.sh"
mkdir -p "$MAIN_JOB_OUT"

run_windows() { SUITE_RUN_TIMEOUT=${SUITE_RUN_TIMEOUT:-120} bash "$ENV_SCRIPT" run "$@"; }
export -f run_windows
export ENV_SCRIPT

failed=0
for step in "$SUITE_ROOT"/scripts/main_job.d/[0-9]*.sh; do
    [ -f "$step" ] || continue
    echo "=== $(basename "$step" .sh)"
    ( . "$step" ) </dev/null || { echo "step $(basename "$step") failed"; failed=1; }
done
exit $failed
