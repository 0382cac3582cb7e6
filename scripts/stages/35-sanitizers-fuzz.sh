# The native suites again under the address and undefined-behaviour
# sanitizers, then a bounded run of each fuzz target from its seed corpus.
. "$SUITE_ROOT/scripts/stages/ctest_summary.sh"
summary() { grep -E '^[0-9]+ passed, [0-9]+ failed$' "$1" | tail -n 1; }

cmake -S "$SUITE_ROOT" -B "$SUITE_BUILD/native-asan" -DSUITE_SANITIZE=ON >/dev/null || exit 1
cmake --build "$SUITE_BUILD/native-asan" -j"$SUITE_JOBS" >/dev/null || { echo "sanitizer build failed"; exit 1; }
asan_log=$(mktemp)
run_ctest "$SUITE_BUILD/native-asan" -j"$SUITE_JOBS" --timeout 300 >"$asan_log" 2>&1
asan_rc=$?
grep -E '\*\*\*Failed|runtime error|ERROR: (Address|Leak)Sanitizer' "$asan_log" | head -40
asan=$(summary "$asan_log")
echo "sanitized native suites: ${asan:-no result}"

fuzz_log=$(mktemp)
bash "$SUITE_ROOT/tests/fuzz/run.sh" "${SUITE_FUZZ_SECONDS:-20}" >"$fuzz_log" 2>&1
fuzz_rc=$?
grep -v -E '^[0-9]+ passed, [0-9]+ failed$' "$fuzz_log"
fuzz=$(summary "$fuzz_log")
rm -f "$asan_log" "$fuzz_log"

count() { local s=$1 which=$2; [ -z "$s" ] && { echo 0; return; }
          if [ "$which" = passed ]; then echo "${s%% passed*}"; else s=${s#*, }; echo "${s%% failed}"; fi; }
echo "$(( $(count "$asan" passed) + $(count "$fuzz" passed) )) passed, $(( $(count "$asan" failed) + $(count "$fuzz" failed) )) failed"
[ -n "$asan" ] && [ -n "$fuzz" ] && [ "$asan_rc" -eq 0 ] && [ "$fuzz_rc" -eq 0 ]
