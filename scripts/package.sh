#!/bin/bash
# Builds the product binaries and the release package in one command:
#
#   scripts/package.sh [build folder]      (default: build/package-win)
#
# Leaves <build folder>/package/PrintingSuite-<version>.zip (stripped
# binaries), PrintingSuite-<version>-debug.zip (their debug information),
# their .sha256 files and, when wixl is installed, PrintingSuite-<version>.msi.
# Needs: cmake, mingw-w64 (i686), python3, zip; llvm (llvm-dlltool) for the
# Microsoft-format import libraries; wixl for the installer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/package-win}
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake"
cmake --build "$build" -j"$(nproc)" --target devkit_package
ls -l "$build/package"/PrintingSuite-*
