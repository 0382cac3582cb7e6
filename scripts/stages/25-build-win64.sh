# The x64 build: Korvel.dll and Drubel.dll for 64-bit hosts, and the 64-bit
# host programs that test them (build/win64). Its tests of 32-bit and 64-bit
# hosts together take the 32-bit ones from build/win, built before.
set -e
cmake -S "$SUITE_ROOT" -B "$SUITE_BUILD/win64" -DCMAKE_TOOLCHAIN_FILE="$SUITE_ROOT/cmake/mingw-x86_64.cmake" \
    -DSUITE_WIN32_BUILD="$SUITE_BUILD/win"
cmake --build "$SUITE_BUILD/win64" -j"$SUITE_JOBS"
