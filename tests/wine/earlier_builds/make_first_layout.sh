#!/bin/bash
# Builds the Korvel.dll of the library's first journal layout from the
# project's history, with today's toolchain, into OUT_DIR (default
# tests/wine/earlier_builds/first_layout, where the Wine test takes it from;
# it is kept there stripped, with the commit it was made of): the build whose journal lives under
# HKEY_CURRENT_USER\Software\Ostrova Quenby\Korvel\Journal and which removes
# that key when it cannot read what is in it.
#
#   tests/wine/earlier_builds/make_first_layout.sh [OUT_DIR]
#
# The sources are commit d797c78 as it was meant: that commit took the five
# files of its journal out of the tree by mistake, so they (and the request's
# apply, which it also lost) come from its parent. A clone without that
# history (a shallow one) fetches the two commits first; where they cannot be
# had, exits 77. A build already made from the same commit is kept.
set -u
root=$(cd "$(dirname "$0")/../../.." && pwd)
build=${BUILD_WIN:-${SUITE_BUILD:-$root/build}/win}
out=${1:-$root/tests/wine/earlier_builds/first_layout}
commit=d797c783de4a6b97cd6348f4f1c3041e7d14a6bf
restored="print_library/page_settings.cpp print_library/page_settings.h
          print_library/request_backup.cpp print_library/request_backup.h
          print_library/request_journal.cpp print_library/request_journal.h"

if [ -f "$out/Korvel.dll" ] && [ "$(cat "$out/commit" 2>/dev/null)" = "$commit" ]; then
    echo "first-layout Korvel.dll: $out/Korvel.dll (made before)"
    exit 0
fi

have() { git -C "$root" cat-file -e "$1^{commit}" 2>/dev/null; }
if ! have "$commit" || ! have "$commit^"; then
    git -C "$root" fetch --quiet --depth=2 origin "$commit" 2>/dev/null
    if ! have "$commit" || ! have "$commit^"; then
        echo "the project's history up to $commit is not in this clone and cannot be fetched"
        exit 77
    fi
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/src"
git -C "$root" archive "$commit" | tar -x -C "$work/src" || exit 1
for f in $restored; do
    git -C "$root" show "$commit^:$f" >"$work/src/$f" || exit 1
done
log=$work/build.log
if ! cmake -S "$work/src" -B "$work/win" -DCMAKE_TOOLCHAIN_FILE="$work/src/cmake/mingw-i686.cmake" >"$log" 2>&1 ||
   ! cmake --build "$work/win" -j"${SUITE_JOBS:-4}" --target Korvel >>"$log" 2>&1; then
    tail -n 30 "$log"
    echo "the first-layout Korvel.dll could not be built"
    exit 1
fi
mkdir -p "$out"
i686-w64-mingw32-strip -o "$out/Korvel.dll" "$work/win/print_library/Korvel.dll" || exit 1
echo "$commit" >"$out/commit"
echo "first-layout Korvel.dll: $out/Korvel.dll"
