#!/bin/bash
# Two builds of the library on one machine: a request of today's Korvel.dll
# is killed while it prints, then a host that carries the build of the
# library's first journal layout makes one call (a query) of its own library,
# then a new process of today's build makes its first call. The earlier
# build's call must leave today's journal where it is, and today's call must
# give the user back every setting (interrupted.sh, with BETWEEN_HOST).
#
#   tests/wine/reliability/earlier_build.sh   (product build in $BUILD_WIN, default build/win)
#
# The earlier build is a 32-bit library: its host is the 32-bit build's
# (EARLIER_HOST_BUILD, default $BUILD_WIN), so an x64 build's test has a
# 64-bit request killed and a 32-bit host of the earlier build in between.
#
# The earlier build is tests/wine/earlier_builds/first_layout/Korvel.dll,
# made from the project's history by tests/wine/earlier_builds/make_first_layout.sh
# and kept in the tree, so that a clone without that history (a shallow one,
# as CI makes) runs the test all the same.
set -u
root=$(cd "$(dirname "$0")/../../.." && pwd)
build=${BUILD_WIN:-${SUITE_BUILD:-$root/build}/win}
# shellcheck disable=SC1091
. "$root/tests/wine/earlier_builds/first_layout_host.sh"
BETWEEN_HOST=$earlier_host exec bash "$root/tests/wine/reliability/interrupted.sh"
