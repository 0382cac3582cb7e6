# The native suites.
. "$SUITE_ROOT/scripts/stages/ctest_summary.sh"
run_ctest "$SUITE_BUILD/native" -j"$SUITE_JOBS" --timeout 300
