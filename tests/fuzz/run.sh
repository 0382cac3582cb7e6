#!/bin/bash
# Builds the fuzz targets with clang and runs each for a bounded time from its
# seed corpus; what a run finds lands in a scratch corpus, not in the repository.
#
#   bash tests/fuzz/run.sh [seconds per target, default 20]
#
# Ends with "N passed, N failed" (one per target) and a non-zero exit code when
# a target found a crash, an overrun, undefined behaviour or a broken property.
set -u
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD=${SUITE_BUILD:-$ROOT/build}/fuzz
SECONDS_EACH=${1:-20}
JOBS=${SUITE_JOBS:-$(nproc 2>/dev/null || echo 4)}

CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -DSUITE_FUZZ=ON >/dev/null || exit 1
cmake --build "$BUILD" -j"$JOBS" >/dev/null || { echo "fuzz build failed"; exit 1; }

# One target's bounded run; its verdict goes into RESULTS/TARGET.
results=$(mktemp -d)
run_target() {
    local target=$1 seeds=$2 scratch log
    scratch=$(mktemp -d)
    log=$BUILD/tests/fuzz/fuzz_$target.log
    if (cd "$BUILD/tests/fuzz" && ./fuzz_"$target" -max_total_time="$SECONDS_EACH" -timeout=10 \
            -rss_limit_mb=2048 -print_final_stats=1 "$scratch" "$seeds") >"$log" 2>&1; then
        runs=$(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}')
        echo "fuzz_$target: ${runs:-?} runs, nothing found" >"$results/$target.pass"
    else
        {
            echo "fuzz_$target: FOUND a fault (reproducer in $BUILD/tests/fuzz, log $log):"
            grep -E 'property broken|ERROR|runtime error|SUMMARY' "$log" | head -5
        } >"$results/$target.fail"
    fi
    rm -rf "$scratch"
}

# The targets run side by side, as many at once as there are jobs: each
# still gets its whole time on a core of its own.
targets=()
for seeds in "$ROOT"/tests/fuzz/corpus/*/; do
    target=$(basename "$seeds")
    targets+=("$target")
    while [ "$(jobs -rp | wc -l)" -ge "$JOBS" ]; do wait -n; done
    run_target "$target" "$seeds" &
done
wait

passed=0 failed=0
for target in "${targets[@]}"; do
    if [ -f "$results/$target.pass" ]; then
        cat "$results/$target.pass"
        passed=$((passed + 1))
    else
        [ -f "$results/$target.fail" ] && cat "$results/$target.fail" || echo "fuzz_$target: no verdict"
        failed=$((failed + 1))
    fi
done
rm -rf "$results"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
