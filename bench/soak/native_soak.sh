#!/bin/bash
# Builds and runs the in-process soak against the simulation.
#   bash bench/soak/native_soak.sh [requests] [queries]
set -eu
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD=${SUITE_BUILD:-$ROOT/build}/soak-native
cmake -S "$ROOT" -B "$BUILD" >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target reliability_soak >/dev/null
"$BUILD/tests/native/reliability_soak" "${1:-10000}" "${2:-10000}"
# Where the memory that grew lives: with heaptrack installed,
#   heaptrack -o /tmp/soak "$BUILD/tests/native/reliability_soak" 4000 0
#   heaptrack_print -f /tmp/soak.zst --print-leaks 1
# attributes what is still allocated at the end to the simulation's records.
