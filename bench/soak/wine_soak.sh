#!/bin/bash
# Soak of Korvel.dll under Wine (a measurement, not a test): N print requests
# (default 1000) in one host process with the stand-in control printing
# instantly. The host samples its own handle count, GDI and USER objects and
# private memory; this script samples the Linux process behind it (resident
# memory and open files) every two seconds. Prints both and their growth.
#
#   bench/soak/wine_soak.sh [requests] [sample every N requests]
#       (product build in $BUILD_WIN, default build/win; SOAK_IE_VERSION=5.5
#       runs the requests without their printer work, SOAK_PLATFORM_ONLY=1
#       makes only the platform calls of that printer work, without the
#       library: both for comparison)
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
count=${1:-1000}
every=${2:-50}
build=${BUILD_WIN:-${SUITE_BUILD:-$root/build}/win}
env_script=$root/tests/wine/env/suite_env.sh
export SUITE_ENV_DIR=${SUITE_BUILD:-$root/build}/soak-env
host=$build/tests/wine/korvel_soak_host.exe
[ -f "$host" ] || { echo "build the product first: $host is missing" >&2; exit 1; }

start_log=$(mktemp)
bash "$env_script" start </dev/null >"$start_log" 2>&1 || { cat "$start_log"; bash "$env_script" stop; exit 1; }
rm -f "$start_log"
trap 'bash "$env_script" stop >/dev/null 2>&1' EXIT
# shellcheck disable=SC1091
. "$SUITE_ENV_DIR/env.sh"

page=$SUITE_ENV_DIR/soak_page.html
printf '<html><head><title>Soak Page</title></head><body><p>Soak.</p><iframe src="about:blank"></iframe></body></html>\n' >"$page"
winpage="Z:$(echo "$page" | tr '/' '\\')"

out=$(mktemp)
SOAK_IE_VERSION=${SOAK_IE_VERSION:-} SOAK_PLATFORM_ONLY=${SOAK_PLATFORM_ONLY:-} SUITE_RUN_TIMEOUT=3600 bash "$env_script" run "$host" "$count" "$winpage" "$SUITE_PRINTER_B" "$every" >"$out" 2>&1 &
runner=$!

# The Linux process of the host: the one among the runner's descendants
# whose command line names the host program.
descendants() { local p; for p in $(pgrep -P "$1"); do echo "$p"; descendants "$p"; done; }
host_pid=""
for _ in $(seq 1 100); do
    for p in $(descendants "$runner"); do
        if tr '\0' ' ' <"/proc/$p/cmdline" 2>/dev/null | grep -q 'korvel_soak_host'; then host_pid=$p; fi
    done
    [ -n "$host_pid" ] && break
    sleep 0.2
done

linux_samples=$(mktemp)
if [ -n "$host_pid" ]; then
    while kill -0 "$host_pid" 2>/dev/null; do
        rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$host_pid/status" 2>/dev/null)
        fds=$(ls "/proc/$host_pid/fd" 2>/dev/null | wc -l)
        [ -n "$rss" ] && echo "$(date +%s) $rss $fds" >>"$linux_samples"
        sleep 2
    done
fi
wait "$runner"
rc=$?
tr -d '\r' <"$out"
if [ -s "$linux_samples" ]; then
    awk 'NR == 1 {r0 = $2; f0 = $3} {r = $2; f = $3; if ($2 > rmax) rmax = $2}
         END {printf "linux-process samples=%d vmrss_kb %d -> %d (max %d, growth %+d) fds %d -> %d\n",
              NR, r0, r, rmax, r - r0, f0, f}' "$linux_samples"
    # Over the second half of the run alone.
    awk '{a[NR] = $2} END {h = int(NR / 2) + 1; printf "linux-process second-half vmrss growth_kb=%+d\n", a[NR] - a[h]}' "$linux_samples"
else
    echo "linux-process: not found (no samples)"
fi
rm -f "$out" "$linux_samples"
exit $rc
