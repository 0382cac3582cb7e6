#!/bin/bash
# Benchmark of KorvelExecWBPrint under Wine (not a test): medians and spread
# over N requests (default 50) of each half, in one environment:
#
#   library   the real Korvel.dll: one print request with its own margins,
#             header, footer, paper, orientation and printer (then as many
#             queries, and this build's lock and journal timed alone)
#   baseline  another Korvel.dll the same way, when KORVEL_BASELINE_DLL names one
#   direct    the same stand-in control driven by a host without the library
#   floor     the direct half plus the platform calls a request cannot do
#             without (page-setup texts, default printer, printer defaults and
#             their broadcasts, each put back), made bare, without the library
#
# in two modes: "instant" (the stand-in reads what a print would use but
# neither renders nor spools) and "real" (each page rendered and spooled to a
# PDF printer). The halves take turns in batches (BENCH_ROUNDS rounds, default
# 10), so a machine that slows down or speeds up meanwhile weighs on each half
# alike. Prints each half's figures over all its requests, then per mode the
# ratios of the medians.
#
# A third mode, "frozen", measures what programs on the desktop that have
# stopped answering messages add to a request: FROZEN_PROGRAMS of them
# (default 2, each a top-level window; frozen_programs.exe), "fresh" (just
# stopped answering, not yet counted hung by the system) and "frozen" (for
# more than 5 s, counted hung), for a request that switches printer and
# paper and for one that changes neither (the default printer with the
# paper and orientation it has), one instant request a sample, against the
# same request with no such program, over FROZEN_ROUNDS rounds (default 3).
# It reports the seconds added per frozen program for the library and, for
# the switching request, the floor (the floor always switches).
#
#   bench/print_bench.sh [requests] [modes]     modes: "instant real" (default), or "frozen"
#   KORVEL_DLL=path/Korvel.dll                  measure another build as the library half
#   KORVEL_BASELINE_DLL=path/Korvel.dll         and this one beside it
#
# (product build in $BUILD_WIN, default build/win)
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
count=${1:-50}
modes=${2:-instant real}
rounds=${BENCH_ROUNDS:-10}
batch=$(( (count + rounds - 1) / rounds ))
build=${BUILD_WIN:-${SUITE_BUILD:-$root/build}/win}
env_script=$root/tests/wine/env/suite_env.sh
export SUITE_ENV_DIR=${SUITE_BUILD:-$root/build}/bench-env
for exe in korvel_print_bench.exe standin_host.exe frozen_programs.exe; do
    [ -f "$build/tests/wine/$exe" ] || { echo "build the product first: $build/tests/wine/$exe is missing" >&2; exit 1; }
done

bash "$env_script" start </dev/null >/dev/null || { bash "$env_script" stop; exit 1; }
trap 'bash "$env_script" stop >/dev/null 2>&1' EXIT
# shellcheck disable=SC1091
. "$SUITE_ENV_DIR/env.sh"

# Each library half runs from a folder of its own, beside the Korvel.dll it measures.
halves="library"
prepare() {
    mkdir -p "$SUITE_ENV_DIR/bench-$1"
    cp "$build/tests/wine/korvel_print_bench.exe" "$build/tests/wine/standin_browser.dll" "$SUITE_ENV_DIR/bench-$1/"
    cp "$2" "$SUITE_ENV_DIR/bench-$1/Korvel.dll"
}
prepare library "${KORVEL_DLL:-$build/tests/wine/Korvel.dll}"
if [ -n "${KORVEL_BASELINE_DLL:-}" ]; then
    prepare baseline "$KORVEL_BASELINE_DLL"
    halves="$halves baseline"
fi
halves="$halves direct floor"

# One page for every half: a title, a paragraph and two frames.
page=$SUITE_ENV_DIR/bench_page.html
printf '<html><head><title>Bench Page</title></head><body><p>Benchmark page.</p><iframe src="about:blank"></iframe><iframe src="about:blank"></iframe></body></html>\n' >"$page"
winpage="Z:$(echo "$page" | tr '/' '\\')"

export SUITE_RUN_TIMEOUT=1800
status=0

winpath() { echo "Z:$(readlink -f "$1" | tr '/' '\\')"; }

# The frozen mode: lines "<half>-<state>-<request>-<programs> requests=1 ...".
frozen_mode() {
    local programs=${FROZEN_PROGRAMS:-2} frozen_rounds=${FROZEN_ROUNDS:-3} lines state request n half
    local frozen_exe=$build/tests/wine/frozen_programs.exe
    lines=$(mktemp)
    for _ in $(seq 1 "$frozen_rounds"); do
        for state in fresh frozen; do
            for request in switching unchanged; do
                for n in 0 "$programs"; do
                    for half in $halves; do
                        case $half in
                            library|baseline)
                                # shellcheck disable=SC2046
                                bash "$env_script" run "$frozen_exe" "$n" "$state" \
                                    "$(winpath "$SUITE_ENV_DIR/bench-$half/korvel_print_bench.exe")" 1 "$winpage" \
                                    "$SUITE_PRINTER_B" $([ "$request" = unchanged ] && echo unchanged) |
                                    tr -d '\r' | grep "^library " | sed "s/^library /$half-$state-$request-$n /" ;;
                            floor)
                                [ "$request" = switching ] || continue
                                bash "$env_script" run "$frozen_exe" "$n" "$state" \
                                    "$(winpath "$build/tests/wine/standin_host.exe")" --floor 1 "$winpage" \
                                    "$SUITE_PRINTER_B" | tr -d '\r' | grep "^floor " |
                                    sed "s/^floor /floor-$state-$request-$n /" ;;
                        esac
                    done
                done
            done
        done
    done >>"$lines"
    echo "== mode frozen ($frozen_rounds rounds, $programs frozen programs against none, one request a sample)"
    python3 - "$programs" "$lines" <<'EOF' || status=1
import re, statistics, sys
programs, path = int(sys.argv[1]), sys.argv[2]
samples, failures = {}, 0
for line in open(path):
    m = re.match(r"(\S+)-(fresh|frozen)-(switching|unchanged)-(\d+) requests=\d+ failures=(\d+) .*samples_ms=([\d.,]+)", line)
    if m:
        key = (m.group(1), m.group(2), m.group(3), int(m.group(4)))
        samples.setdefault(key, []).extend(float(x) for x in m.group(6).split(","))
        failures += int(m.group(5))
rows = sorted({k[:3] for k in samples})
if not rows:
    print("the frozen mode gave no figures", file=sys.stderr)
    sys.exit(1)
for half, state, request in rows:
    none, some = samples.get((half, state, request, 0)), samples.get((half, state, request, programs))
    if not none or not some:
        print(f"{half} {state} {request}: a half gave no figures")
        failures += 1
        continue
    added = (statistics.median(some) - statistics.median(none)) / programs / 1000.0
    print(f"{half:<9} {state:<6} {request:<9} median_ms none={statistics.median(none):.1f} "
          f"with_{programs}={statistics.median(some):.1f} max_ms with_{programs}={max(some):.1f}  "
          f"added per frozen program = {added:.3f} s")
print(f"failed requests: {failures}")
sys.exit(1 if failures else 0)
EOF
    rm -f "$lines"
}

for mode in $modes; do
    if [ "$mode" = frozen ]; then
        frozen_mode
        continue
    fi
    case $mode in

        instant) lib_arg=""; direct_arg=--bench; floor_arg=--floor ;;
        real) lib_arg=real; direct_arg=--bench-real; floor_arg=--floor-real ;;
        *) echo "unknown mode $mode" >&2; exit 2 ;;
    esac
    lines=$(mktemp)
    for _ in $(seq 1 "$rounds"); do
        for half in $halves; do
            case $half in
                library|baseline)
                    bash "$env_script" run "$SUITE_ENV_DIR/bench-$half/korvel_print_bench.exe" "$batch" "$winpage" \
                        "$SUITE_PRINTER_B" $lib_arg | tr -d '\r' | sed "s/^library /$half /; s/^query /$half-query /; s/^guard /$half-guard /" |
                        grep -v '^baseline-guard ' ;;  # the guard is this build's code whichever library is loaded
                direct) bash "$env_script" run "$build/tests/wine/standin_host.exe" $direct_arg "$batch" "$winpage" | tr -d '\r' ;;
                floor) bash "$env_script" run "$build/tests/wine/standin_host.exe" $floor_arg "$batch" "$winpage" "$SUITE_PRINTER_B" | tr -d '\r' ;;
            esac
        done >>"$lines"
    done
    echo "== mode $mode ($rounds rounds of $batch requests each half)"
    python3 - "$mode" "$lines" <<'EOF' || status=1
import re, statistics, sys
mode, path = sys.argv[1], sys.argv[2]
samples, failures = {}, {}
for line in open(path):
    m = re.match(r"(\S+) requests=\d+ failures=(\d+) .*samples_ms=([\d.,]+)", line)
    if m:
        samples.setdefault(m.group(1), []).extend(float(x) for x in m.group(3).split(","))
        failures[m.group(1)] = failures.get(m.group(1), 0) + int(m.group(2))
def at(v, q):
    v = sorted(v)
    return v[int(q * (len(v) - 1) + 0.5)]
for half, v in samples.items():
    print(f"{half:<16} requests={len(v)} failures={failures[half]} median_ms={statistics.median(v):.3f} "
          f"p10_ms={at(v, 0.1):.3f} p90_ms={at(v, 0.9):.3f}")
med = {h: statistics.median(v) for h, v in samples.items()}
if not all(h in med for h in ("library", "direct", "floor")):
    print("a half of the benchmark gave no figures", file=sys.stderr)
    sys.exit(1)
print(f"{mode}: ratio library/floor (medians) = {med['library'] / med['floor']:.3f}")
print(f"{mode}: ratio library/direct (medians) = {med['library'] / med['direct']:.2f}")
print(f"{mode}: library own cost over the floor = {med['library'] - med['floor']:.1f} ms per request")
print(f"{mode}: the floor's settings work = {med['floor'] - med['direct']:.1f} ms per request")
if "library-guard" in med:
    print(f"{mode}: this build's lock and journal alone = {med['library-guard']:.3f} ms per request")
if "baseline" in med:
    print(f"{mode}: ratio baseline/floor (medians) = {med['baseline'] / med['floor']:.3f}")
    print(f"{mode}: library over baseline = {med['library'] - med['baseline']:+.1f} ms per request, "
          f"queries {med['library-query'] - med['baseline-query']:+.3f} ms")
sys.exit(1 if any(failures.values()) else 0)
EOF
    rm -f "$lines"
done
exit $status
