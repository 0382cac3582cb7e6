#!/bin/bash
# Benchmark of KorvelExecWBPrint under Wine (not a test): median and spread
# over N requests (default 50) with the stand-in control printing instantly,
# against the same stand-in driven directly by a host without the library,
# in one run of one environment. Prints both sets of figures, the ratio of
# the medians and the library's own cost per request.
#
#   bench/print_bench.sh [requests]      (product build in $BUILD_WIN, default build/win)
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
count=${1:-50}
build=${BUILD_WIN:-${SUITE_BUILD:-$root/build}/win}
env_script=$root/tests/wine/env/suite_env.sh
export SUITE_ENV_DIR=${SUITE_BUILD:-$root/build}/bench-env
for exe in korvel_print_bench.exe standin_host.exe; do
    [ -f "$build/tests/wine/$exe" ] || { echo "build the product first: $build/tests/wine/$exe is missing" >&2; exit 1; }
done

bash "$env_script" start </dev/null >/dev/null || { bash "$env_script" stop; exit 1; }
trap 'bash "$env_script" stop >/dev/null 2>&1' EXIT
# shellcheck disable=SC1091
. "$SUITE_ENV_DIR/env.sh"

# One page for both halves: a title, a paragraph and two frames.
page=$SUITE_ENV_DIR/bench_page.html
printf '<html><head><title>Bench Page</title></head><body><p>Benchmark page.</p><iframe src="about:blank"></iframe><iframe src="about:blank"></iframe></body></html>\n' >"$page"
winpage="Z:$(echo "$page" | tr '/' '\\')"

export SUITE_RUN_TIMEOUT=600
library=$(bash "$env_script" run "$build/tests/wine/korvel_print_bench.exe" "$count" "$winpage" "$SUITE_PRINTER_B" | tr -d '\r')
direct=$(bash "$env_script" run "$build/tests/wine/standin_host.exe" --bench "$count" "$winpage" | tr -d '\r')
echo "$library"
echo "$direct"
lib_median=$(echo "$library" | sed -n 's/^library .*median_ms=\([0-9.]*\).*/\1/p')
dir_median=$(echo "$direct" | sed -n 's/^direct requests.*median_ms=\([0-9.]*\).*/\1/p')
if [ -z "$lib_median" ] || [ -z "$dir_median" ]; then
    echo "a half of the benchmark gave no figures" >&2
    exit 1
fi
awk -v l="$lib_median" -v d="$dir_median" 'BEGIN {
    printf "ratio library/direct (medians) = %.2f\n", (d > 0 ? l / d : 0);
    printf "library own cost per request   = %.1f ms\n", l - d;
}'
