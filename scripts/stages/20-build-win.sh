# The product build: PE32 binaries and the Windows host test programs.
set -e
# The package (built by its tests) carries the x64 libraries of build/win64.
cmake -S "$SUITE_ROOT" -B "$SUITE_BUILD/win" -DCMAKE_TOOLCHAIN_FILE="$SUITE_ROOT/cmake/mingw-i686.cmake" \
    -DSUITE_X64_BUILD="$SUITE_BUILD/win64"
cmake --build "$SUITE_BUILD/win" -j"$SUITE_JOBS"
