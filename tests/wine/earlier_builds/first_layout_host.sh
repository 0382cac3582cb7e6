#!/bin/bash
# Sourced by the tests of two builds on one machine: puts the build of the
# library's first journal layout (first_layout/Korvel.dll, kept in the tree,
# made by make_first_layout.sh) in a folder of the build and today's host
# program beside it (LoadLibrary takes the Korvel.dll of the program's own
# folder), then sets earlier_host to that program. The host is the one of
# EARLIER_HOST_BUILD (default $BUILD_WIN): the earlier build is a 32-bit
# library. Exits (the sourcing script) with 1 where they cannot be put there.
root=${root:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)}
build=${build:-${BUILD_WIN:-${SUITE_BUILD:-$root/build}/win}}
earlier_host_build=${EARLIER_HOST_BUILD:-$build}
earlier=$build/earlier/first_layout
mkdir -p "$earlier" && cp -f "$root/tests/wine/earlier_builds/first_layout/Korvel.dll" "$earlier/" || exit 1
cp -f "$earlier_host_build/tests/wine/korvel_interrupt_host.exe" \
    "$earlier_host_build/tests/wine/standin_browser.dll" "$earlier/" || exit 1
earlier_host=$earlier/korvel_interrupt_host.exe
