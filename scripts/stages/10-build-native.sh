# The native build: product sources against the simulation, GoogleTest suites.
set -e
cmake -S "$SUITE_ROOT" -B "$SUITE_BUILD/native"
cmake --build "$SUITE_BUILD/native" -j"$SUITE_JOBS"
