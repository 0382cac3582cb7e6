# The x64 libraries under 64-bit Wine (a 64-bit prefix of their own, which
# runs 32-bit programs too): every suite that loads the real Korvel.dll or
# Drubel.dll, the platform's contract, the package's x64 half, 32-bit and
# 64-bit hosts sharing the lock and the journal, and texts and buffers above
# 4 GB. As in the 32-bit stage, the environment is stopped here should ctest
# be cut off.
timeout --kill-after=30 "${SUITE_WINE_STAGE_LIMIT:-1500}" \
    bash -c '. "$SUITE_ROOT/scripts/stages/ctest_summary.sh"; run_ctest "$SUITE_BUILD/win64" --timeout 600'
rc=$?
SUITE_ENV_DIR="$SUITE_BUILD/win64/wine-env" bash "$SUITE_ROOT/tests/wine/env/suite_env.sh" stop >/dev/null 2>&1
exit $rc
