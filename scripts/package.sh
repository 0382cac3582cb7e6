#!/bin/bash
# Builds the product binaries and the release package in one command:
#
#   scripts/package.sh [build folder]      (default: build/package-win)
#
# Leaves <build folder>/package/PrintingSuite-<version>.zip (stripped
# binaries, the x64 libraries under bin/x64), PrintingSuite-<version>-debug.zip (their debug information),
# their .sha256 files and, when wixl is installed, PrintingSuite-<version>.msi.
# Needs: cmake, mingw-w64 (i686 and x86-64), python3, zip; llvm (llvm-dlltool) for the
# Microsoft-format import libraries; wixl for the installer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/package-win}
# The x64 libraries first (beside it: <build folder>64), then the package.
build64=${build}64
cmake -S "$root" -B "$build64" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-x86_64.cmake"
cmake --build "$build64" -j"$(nproc)" --target Korvel Drubel devkit_import_libs
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" -DSUITE_X64_BUILD="$build64"
cmake --build "$build" -j"$(nproc)" --target devkit_package
ls -l "$build/package"/PrintingSuite-*
