#!/bin/bash
# Benchmark of KorvelExecWBPrint under Wine (not a test): median and spread
# over N requests (default 50) in three halves, in one run of one environment:
#
#   library  the real Korvel.dll, one print request with its own margins,
#            header, footer, paper, orientation and printer (then N queries)
#   direct   the same stand-in control driven by a host without the library
#   floor    the direct half plus the platform calls a request cannot do
#            without (page-setup texts, default printer, printer defaults and
#            their broadcasts, each put back), made bare, without the library
#
# in two modes: "instant" (the stand-in reads what a print would use but
# neither renders nor spools) and "real" (each page rendered and spooled to a
# PDF printer). Prints every half's figures, then per mode the ratios of the
# medians and the library's own cost over the floor.
#
#   bench/print_bench.sh [requests] [modes]     modes: "instant real" (default)
#   KORVEL_DLL=path/Korvel.dll bench/print_bench.sh ...   measure another build of the library
#
# (product build in $BUILD_WIN, default build/win)
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
count=${1:-50}
modes=${2:-instant real}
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

# The library half runs from a folder of its own, beside the Korvel.dll measured.
libdir=$SUITE_ENV_DIR/bench-library
mkdir -p "$libdir"
cp "$build/tests/wine/korvel_print_bench.exe" "$build/tests/wine/standin_browser.dll" "$libdir/"
cp "${KORVEL_DLL:-$build/tests/wine/Korvel.dll}" "$libdir/Korvel.dll"

# One page for every half: a title, a paragraph and two frames.
page=$SUITE_ENV_DIR/bench_page.html
printf '<html><head><title>Bench Page</title></head><body><p>Benchmark page.</p><iframe src="about:blank"></iframe><iframe src="about:blank"></iframe></body></html>\n' >"$page"
winpage="Z:$(echo "$page" | tr '/' '\\')"

median() { echo "$1" | sed -n "s/^$2 requests.*median_ms=\([0-9.]*\).*/\1/p"; }

export SUITE_RUN_TIMEOUT=1800
status=0
for mode in $modes; do
    case $mode in
        instant) lib_arg=""; direct_arg=--bench; floor_arg=--floor ;;
        real) lib_arg=real; direct_arg=--bench-real; floor_arg=--floor-real ;;
        *) echo "unknown mode $mode" >&2; exit 2 ;;
    esac
    echo "== mode $mode"
    library=$(bash "$env_script" run "$libdir/korvel_print_bench.exe" "$count" "$winpage" "$SUITE_PRINTER_B" $lib_arg | tr -d '\r')
    direct=$(bash "$env_script" run "$build/tests/wine/standin_host.exe" $direct_arg "$count" "$winpage" | tr -d '\r')
    floor=$(bash "$env_script" run "$build/tests/wine/standin_host.exe" $floor_arg "$count" "$winpage" "$SUITE_PRINTER_B" | tr -d '\r')
    echo "$library"
    echo "$direct"
    echo "$floor"
    l=$(median "$library" library) d=$(median "$direct" direct) f=$(median "$floor" floor)
    if [ -z "$l" ] || [ -z "$d" ] || [ -z "$f" ]; then
        echo "a half of the benchmark gave no figures" >&2
        status=1
        continue
    fi
    g=$(median "$library" guard)
    [ -n "$g" ] && echo "$mode: this build's lock and journal alone = $g ms per request"
    awk -v l="$l" -v d="$d" -v f="$f" -v m="$mode" 'BEGIN {
        printf "%s: ratio library/floor (medians) = %.3f\n", m, (f > 0 ? l / f : 0);
        printf "%s: ratio library/direct (medians) = %.2f\n", m, (d > 0 ? l / d : 0);
        printf "%s: library own cost over the floor = %.1f ms per request\n", m, l - f;
        printf "%s: the floor'"'"'s settings work = %.1f ms per request\n", m, f - d;
    }'
done
exit $status
