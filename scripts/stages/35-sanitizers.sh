# The native suites again, built with the address and undefined-behaviour
# sanitizers (build/native-asan).
. "$SUITE_ROOT/scripts/stages/ctest_summary.sh"
cmake -S "$SUITE_ROOT" -B "$SUITE_BUILD/native-asan" -DSUITE_SANITIZE=ON >/dev/null || exit 1
cmake --build "$SUITE_BUILD/native-asan" -j"$SUITE_JOBS" >/dev/null || { echo "sanitizer build failed"; exit 1; }
log=$(mktemp)
run_ctest "$SUITE_BUILD/native-asan" -j"$SUITE_JOBS" --timeout 300 >"$log" 2>&1
rc=$?
# The findings, and the closing count; not the thousands of passing lines.
grep -E '\*\*\*Failed|runtime error|ERROR: (Address|Leak)Sanitizer' "$log" | head -40
tail -n 1 "$log"
rm -f "$log"
exit $rc
