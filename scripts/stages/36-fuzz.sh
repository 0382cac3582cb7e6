# A bounded run of each fuzz target from its seed corpus (build/fuzz, clang),
# SUITE_FUZZ_SECONDS each (default 20).
exec bash "$SUITE_ROOT/tests/fuzz/run.sh" "${SUITE_FUZZ_SECONDS:-20}"
