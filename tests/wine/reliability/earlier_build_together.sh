#!/bin/bash
# Two builds of the library on one machine, printing at once for one user:
# a host that carries the build of the library's first journal layout (which
# holds the machine-wide request mutex of the earlier builds) and a host of
# today's build (which holds the user's own lock, and the earlier builds'
# mutex beside it). In either order the second must wait for the first, each
# PDF must carry its own request's settings and the user's settings must be
# back afterwards (two_hosts.sh, with FIRST_HOST and SECOND_HOST).
#
#   tests/wine/reliability/earlier_build_together.sh   (product build in $BUILD_WIN, default build/win)
#
# The earlier build is a 32-bit library: its host is the 32-bit build's
# (EARLIER_HOST_BUILD, default $BUILD_WIN); an x64 build's test has it meet a
# 64-bit host of today's. Made from the project's history by
# tests/wine/earlier_builds/make_first_layout.sh; where that history cannot
# be had, exits 77 (skipped).
set -u
root=$(cd "$(dirname "$0")/../../.." && pwd)
build=${BUILD_WIN:-${SUITE_BUILD:-$root/build}/win}
# shellcheck disable=SC1091
. "$root/tests/wine/earlier_builds/first_layout_host.sh"
todays_host=$build/tests/wine/korvel_interrupt_host.exe
fail=0
echo "== the earlier build's request first, today's second"
FIRST_HOST=$earlier_host SECOND_HOST=$todays_host bash "$root/tests/wine/reliability/two_hosts.sh" || fail=1
echo "== today's request first, the earlier build's second"
FIRST_HOST=$todays_host SECOND_HOST=$earlier_host bash "$root/tests/wine/reliability/two_hosts.sh" || fail=1
exit $fail
