#!/bin/bash
# Every test of the suite, from a fresh machine or a clean clone:
#
#   bash scripts/test.sh
#
# Installs what is missing, builds both configurations, runs the native and
# the Wine suites, and ends with one line "N passed, N failed" summed over all
# stages. The exit code is non-zero when anything failed or a stage could not run.
#
# The stages are scripts/stages/NN-name.sh, run in order. A stage reports its
# counts with a last line "N passed, N failed" (a stage without one, like a
# build, counts only through its exit code); a stage that exits non-zero
# without reporting a failure counts as one failed. Adding a stage is adding
# a file there.
set -u
export SUITE_ROOT; SUITE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export SUITE_BUILD=${SUITE_BUILD:-$SUITE_ROOT/build}
export SUITE_JOBS=${SUITE_JOBS:-$(nproc 2>/dev/null || echo 4)}
export DEBIAN_FRONTEND=noninteractive
STAGES=${SUITE_STAGES_DIR:-$SUITE_ROOT/scripts/stages}
LOGS=$SUITE_BUILD/test-logs
mkdir -p "$LOGS"

total_passed=0
total_failed=0
broken=()

for stage in "$STAGES"/[0-9]*.sh; do
    [ -f "$stage" ] || continue
    name=$(basename "$stage" .sh)
    log=$LOGS/$name.log
    echo "=== stage $name"
    began=$SECONDS
    bash "$stage" </dev/null 2>&1 | tee "$log"
    rc=${PIPESTATUS[0]}
    summary=$(grep -E '^[0-9]+ passed, [0-9]+ failed$' "$log" | tail -n 1)
    passed=0 failed=0
    if [ -n "$summary" ]; then
        passed=${summary%% passed*}
        failed=${summary#*, }; failed=${failed%% failed}
    fi
    if [ "$rc" -ne 0 ] && [ "$failed" -eq 0 ]; then
        failed=1
    fi
    [ "$rc" -ne 0 ] && broken+=("$name (exit $rc)")
    echo "=== stage $name: $passed passed, $failed failed ($((SECONDS - began)) s; log: $log)"
    total_passed=$((total_passed + passed))
    total_failed=$((total_failed + failed))
done

[ ${#broken[@]} -ne 0 ] && echo "stages that failed: ${broken[*]}"
echo "$total_passed passed, $total_failed failed"
[ "$total_failed" -eq 0 ] && [ ${#broken[@]} -eq 0 ]
