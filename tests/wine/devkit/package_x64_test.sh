#!/bin/bash
# The release package's x64 half as a 64-bit host developer gets it, under
# 64-bit Wine:
#   package_x64_test.sh <suite_env.sh> <browser_version.exe (x64)> <zip> <work folder>
# - bin/x64 holds the x64 Korvel.dll and Drubel.dll (AMD64, PE32+) and lib/x64
#   their import libraries, with bin/ and lib/ keeping the 32-bit files;
# - every x64 build line of the C examples is run as written, in the
#   example's folder; the programs then run with the x64 DLLs beside them and
#   give the environment's paper, printer and the shell's 2 for a missing file;
# - the guide's commands make the x64 import libraries again from lib/x64's
#   .def files, and a host links against what they made;
# - the package's lib/x64 Korvel.lib and Drubel.lib (and the remade ones)
#   link a host with lld-link.
set -u
env_script=$1 helper=$2 zip=$3 work=$4
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
pass() { echo "ok   $*"; }

env_file=${SUITE_ENV_DIR:?}/env.sh
[ -f "$env_file" ] || { echo "package_x64_test.sh: the environment is not started" >&2; exit 1; }
# shellcheck disable=SC1090
. "$env_file"
[ "$WINEARCH" = win64 ] || { echo "FAIL the environment's prefix is $WINEARCH, not win64"; exit 1; }
[ -f "$zip" ] || { echo "FAIL no package $zip (the 32-bit build's devkit_package)"; exit 1; }
rm -rf "$work"
mkdir -p "$work"
unzip -q "$zip" -d "$work/unpacked" || { echo "FAIL cannot unzip $zip"; exit 1; }
pkg=$(find "$work/unpacked" -mindepth 1 -maxdepth 1 -type d)

pe() { python3 "$root/tests/wine/pe_check.py" "$@" >/dev/null; }
for dll in Korvel Drubel; do
  pe "$pkg/bin/x64/$dll.dll" --subsystem dll --arch x64 && pass "bin/x64/$dll.dll is an x64 library" \
    || fail "bin/x64/$dll.dll is not an x64 library"
  pe "$pkg/bin/$dll.dll" --subsystem dll --arch x86 && pass "bin/$dll.dll is still the 32-bit library" \
    || fail "bin/$dll.dll is not the 32-bit library"
  for lib in "lib$dll.a" "$dll.lib"; do
    [ -s "$pkg/lib/x64/$lib" ] && [ -s "$pkg/lib/$lib" ] && pass "lib/x64/$lib beside lib/$lib" \
      || fail "lib/x64/$lib or lib/$lib is missing"
  done
done

paper=$(bash "$here/expected_paper.sh") || { fail "no expected paper"; paper="(unknown)"; }

# The x64 build lines of the examples, run as written in the example's folder.
lines=$(python3 "$root/tests/devkit/example_build_lines.py" "$pkg" | grep -P '\tx86_64-')
[ -n "$lines" ] || fail "no example carries an x64 build line"
while IFS=$'\t' read -r folder command; do
  [ -n "$folder" ] || continue
  if (cd "$pkg/$folder" && bash -c "$command") >"$work/build.log" 2>&1; then
    pass "$folder: $command"
  else
    sed 's/^/     | /' "$work/build.log"
    fail "$folder: $command"
  fi
done <<<"$lines"

cp "$pkg"/bin/x64/Korvel.dll "$pkg"/bin/x64/Drubel.dll "$pkg/examples/c/"
if [ -f "$pkg/examples/c/bind_by_name64.exe" ]; then
  pe "$pkg/examples/c/bind_by_name64.exe" --subsystem console --arch x64 \
    || fail "bind_by_name64.exe is not an x64 program"
  bash "$here/example_test.sh" "$env_script" "$helper" "$pkg/examples/c/bind_by_name64.exe" \
    && pass "bind_by_name64.exe gives the environment's settings" \
    || fail "bind_by_name64.exe does not give the environment's settings"
else
  fail "the x64 build line made no bind_by_name64.exe"
fi

. "$here/link_time_check.sh"
if [ -f "$pkg/examples/c/link_time64.exe" ]; then
  check_link_time "$pkg/examples/c/link_time64.exe" "link_time64.exe"
else
  fail "the x64 build line made no link_time64.exe"
fi

# The guide's commands that make the x64 import libraries again, run as
# written in a copy of the package folder; a host then links against what they made.
remade=$work/remade
cp -r "$pkg" "$remade"
rm -f "$remade"/lib/x64/*.a "$remade"/lib/x64/*.lib
commands=$(awk '/^ *```/ { if (block && text ~ /dlltool/) printf "%s", text; block = !block; text = ""; next }
                block { text = text $0 "\n" }' "$pkg/docs/user_guide.md" | grep -E 'x86_64|x86-64' | grep -v '^ *#')
[ -n "$commands" ] || fail "the guide gives no dlltool commands for the x64 .def files"
while IFS= read -r command; do
  [ -n "$command" ] || continue
  (cd "$remade" && bash -c "$command") >"$work/dlltool.log" 2>&1 && pass "in the package folder: $command" \
    || { sed 's/^/     | /' "$work/dlltool.log"; fail "in the package folder: $command"; }
done <<<"$commands"
if (cd "$remade/examples/c" && x86_64-w64-mingw32-gcc -I../../include link_time.c -L../../lib/x64 -lKorvel -lDrubel \
      -o remade_link_time64.exe); then
  cp "$remade"/bin/x64/*.dll "$remade/examples/c/"
  check_link_time "$remade/examples/c/remade_link_time64.exe" "linked against the remade lib/x64/libKorvel.a"
else
  fail "no x64 host links against the import libraries made from the x64 .def files"
fi

# lib/x64's Microsoft-format import libraries, through lld-link.
cat >"$work/kernel32.def" <<DEF
LIBRARY kernel32.dll
EXPORTS
    ExitProcess
    GetStdHandle
    WriteFile
    lstrlenA
    lstrcmpA
    GetCommandLineA
DEF
host=$work/host
mkdir -p "$host"
cp "$pkg"/bin/x64/*.dll "$host/"
if llvm-dlltool -m i386:x86-64 -k -d "$work/kernel32.def" -l "$work/kernel32.lib" &&
   clang --target=x86_64-w64-mingw32 -ffreestanding -fno-stack-protector -Wall -Werror \
     -I"$pkg/include" -c "$here/msvc_host.c" -o "$work/msvc_host.obj" &&
   true; then
  for libs in "$pkg/lib/x64" "$remade/lib/x64"; do
    if lld-link /nologo /nodefaultlib /entry:devkit_entry /subsystem:console /out:"$host/msvc_host.exe" \
         "$work/msvc_host.obj" "$libs/Korvel.lib" "$libs/Drubel.lib" "$work/kernel32.lib"; then
      bash "$here/run_host.sh" "$env_script" "$helper" "$host/msvc_host.exe" "$paper" >"$work/msvc_host.out"
      rc=$?
      tr -d '\r' <"$work/msvc_host.out" | sed 's/^/     | /'
      [ "$rc" = 0 ] && pass "an x64 host linked by lld-link against $libs/Korvel.lib passes its checks" \
        || fail "the x64 host linked by lld-link against $libs/Korvel.lib reports $rc failures"
    else
      fail "no x64 host links with lld-link against $libs/Korvel.lib and Drubel.lib"
    fi
  done
else
  fail "the x64 lld-link host does not compile"
fi

[ $failures = 0 ] && echo "passed" || echo "$failures failed"
[ $failures = 0 ]
