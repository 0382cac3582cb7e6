# The real binaries under Wine. The suite starts and stops its environment as
# a CTest fixture; should ctest itself be cut off, the environment is stopped
# here (only what it recorded having started).
timeout --kill-after=30 "${SUITE_WINE_STAGE_LIMIT:-1500}" \
    bash -c '. "$SUITE_ROOT/scripts/stages/ctest_summary.sh"; run_ctest "$SUITE_BUILD/win" --timeout 600'
rc=$?
SUITE_ENV_DIR="$SUITE_BUILD/win/wine-env" bash "$SUITE_ROOT/tests/wine/env/suite_env.sh" stop >/dev/null 2>&1
exit $rc
