# The product build: PE32 binaries and the Windows host test programs.
set -e
cmake -S "$SUITE_ROOT" -B "$SUITE_BUILD/win" -DCMAKE_TOOLCHAIN_FILE="$SUITE_ROOT/cmake/mingw-i686.cmake"
cmake --build "$SUITE_BUILD/win" -j"$SUITE_JOBS"
