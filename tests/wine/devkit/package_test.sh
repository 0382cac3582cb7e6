#!/bin/bash
# The release package as a host developer gets it:
#   package_test.sh <suite_env.sh> <browser_version.exe> <zip> <work folder>
# - the zip matches its .sha256, every file in it matches SHA256SUMS, and it
#   holds the binaries, headers, import libraries, examples and guide;
# - the bindings (C, VB6, C#, Python) agree with the package's headers and
#   export lists, the Python module loads the DLLs by their full path and its
#   functions call the Unicode entries;
# - every build line that the C and C# examples carry is run as written, in
#   the example's folder; the C programs then run under Wine with the DLLs
#   next to them and give the environment's paper, printer (through the ANSI
#   and the Unicode entries) and the shell's 2 for a missing file;
# - the guide's commands that make the import libraries again from the .def
#   files are run as written, and a host links against what they made;
# - the package's Korvel.lib and Drubel.lib link a host with lld-link;
# - KorvelPrint.exe, run from the unpacked bin folder, shows the default
#   printer's paper and the default printer.
set -u
env_script=$1 helper=$2 zip=$3 work=$4
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
pass() { echo "ok   $*"; }

env_file=${SUITE_ENV_DIR:?}/env.sh
[ -f "$env_file" ] || { echo "package_test.sh: the environment is not started" >&2; exit 1; }
# shellcheck disable=SC1090
. "$env_file"
export PYTHONDONTWRITEBYTECODE=1

rm -rf "$work"
mkdir -p "$work"
[ -f "$zip" ] || { echo "FAIL no package $zip"; exit 1; }

(cd "$(dirname "$zip")" && sha256sum --quiet -c "$(basename "$zip").sha256") \
  && pass "the zip matches its checksum file" || fail "the zip does not match its checksum file"

unzip -q "$zip" -d "$work/unpacked" || { echo "FAIL cannot unzip $zip"; exit 1; }
pkg=$(find "$work/unpacked" -mindepth 1 -maxdepth 1 -type d)
[ "$(echo "$pkg" | wc -l)" = 1 ] || { echo "FAIL the zip holds more than one folder"; exit 1; }

(cd "$pkg" && sha256sum --quiet -c SHA256SUMS) && pass "every file matches SHA256SUMS" \
  || fail "a file does not match SHA256SUMS"
unlisted=$(cd "$pkg" && find . -type f ! -name SHA256SUMS -printf '%P\n' | while read -r f; do
  grep -q "  $f\$" SHA256SUMS || echo "$f"; done)
[ -z "$unlisted" ] && pass "SHA256SUMS lists every file" || fail "SHA256SUMS does not list: $unlisted"

for f in bin/Korvel.dll bin/Drubel.dll bin/Glimmo.exe bin/KorvelPrint.exe include/korvel.h include/drubel.h \
         lib/libKorvel.a lib/libDrubel.a lib/Korvel.lib lib/Drubel.lib lib/Korvel.def lib/Drubel.def \
         bin/x64/Korvel.dll bin/x64/Drubel.dll lib/x64/libKorvel.a lib/x64/libDrubel.a lib/x64/Korvel.lib \
         lib/x64/Drubel.lib lib/x64/Korvel.def lib/x64/Drubel.def examples/vb6/Korvel64.bas \
         examples/c/bind_by_name.c examples/c/link_time.c examples/vb6/Korvel.bas \
         examples/csharp/Korvel.cs examples/csharp/PrintPage.cs examples/python/korvel.py \
         examples/sample_report.html \
         docs/user_guide.md; do
  [ -s "$pkg/$f" ] || fail "the package lacks $f"
done
pass "the package holds binaries, headers, import libraries, examples and guide"

# The bindings as shipped: declarations checked against the package's own
# header and export lists; the Python module's body run with stand-in loaders.
python3 "$root/tests/devkit/check_bindings.py" --package --root "$pkg" \
  && pass "the C, VB6, C# and Python bindings agree with the package's headers" \
  || fail "a binding in the package disagrees with its header"
python3 "$root/tests/devkit/python_example_loads.py" "$pkg/examples/python/korvel.py" \
  && pass "the Python module loads both DLLs by their full path" \
  || fail "the Python module does not load the DLLs by their full path"
python3 "$root/tests/devkit/test_python_example.py" "$pkg/examples/python/korvel.py" >"$work/python.log" 2>&1 \
  && pass "the Python module's functions pass str whole to the Unicode entries" \
  || { sed 's/^/     | /' "$work/python.log"; fail "the Python module's functions do not call the Unicode entries as they should"; }

paper=$(bash "$here/expected_paper.sh") || { fail "no expected paper"; paper="(unknown)"; }

# Every build line of the examples, run as written in the example's folder.
lines=$(python3 "$root/tests/devkit/example_build_lines.py" "$pkg") || fail "an example has no build line"
[ -n "$lines" ] || fail "no example carries a build line"
while IFS=$'\t' read -r folder command; do
  [ -n "$folder" ] || continue
  tool=${command%% *}
  if ! command -v "$tool" >/dev/null; then
    fail "$folder: $tool is not installed for: $command"
  elif (cd "$pkg/$folder" && bash -c "$command") >"$work/build.log" 2>&1; then
    pass "$folder: $command"
  else
    sed 's/^/     | /' "$work/build.log"
    fail "$folder: $command"
  fi
done <<<"$lines"
# (No .NET runtime in the Wine prefix: the C# programs are built, not run
# here; the native build runs them under Mono against a recorder.)
for exe in Korvel.exe PrintPage.exe; do
  [ -s "$pkg/examples/csharp/$exe" ] && pass "the C# examples build into $exe" \
    || fail "the C# examples' build lines made no $exe"
done

# The C examples as a host developer runs them: the DLLs next to the program.
cp "$pkg"/bin/Korvel.dll "$pkg"/bin/Drubel.dll "$pkg/examples/c/"
if [ -f "$pkg/examples/c/bind_by_name.exe" ]; then
  bash "$here/example_test.sh" "$env_script" "$helper" "$pkg/examples/c/bind_by_name.exe" \
    && pass "bind_by_name.exe gives the environment's settings" \
    || fail "bind_by_name.exe does not give the environment's settings"
fi

# link_time.exe <missing file>: the paper, the printer and the shell's 2.
. "$here/link_time_check.sh"
[ -f "$pkg/examples/c/link_time.exe" ] && check_link_time "$pkg/examples/c/link_time.exe" "link_time.exe"

# The guide's commands that make the import libraries again, run as written
# in a copy of the package folder; a host then links against what they made.
remade=$work/remade
cp -r "$pkg" "$remade"
commands=$(awk '/^ *```/ { if (block && text ~ /dlltool/) printf "%s", text; block = !block; text = ""; next }
                block { text = text $0 "\n" }' "$pkg/docs/user_guide.md" | grep -v '^ *#' | grep -v '^ *$')
[ -n "$commands" ] || fail "the guide gives no dlltool commands for the .def files"
while IFS= read -r command; do
  [ -n "$command" ] || continue
  (cd "$remade" && bash -c "$command") >"$work/dlltool.log" 2>&1 && pass "in the package folder: $command" \
    || { sed 's/^/     | /' "$work/dlltool.log"; fail "in the package folder: $command"; }
done <<<"$commands"
if [ -f "$remade/libKorvel.a" ] && [ -f "$remade/libDrubel.a" ] &&
   (cd "$remade/examples/c" && i686-w64-mingw32-gcc -I../../include link_time.c -L../.. -lKorvel -lDrubel \
      -o remade_link_time.exe); then
  cp "$remade"/bin/*.dll "$remade/examples/c/"
  check_link_time "$remade/examples/c/remade_link_time.exe" "linked against the remade libKorvel.a"
else
  fail "no host links against the import libraries made from the .def files"
fi

# The Microsoft-format import libraries, through lld-link: the package's own,
# and the ones the guide's commands made again.
cat >"$work/kernel32.def" <<DEF
LIBRARY kernel32.dll
EXPORTS
    ExitProcess@4
    GetStdHandle@4
    WriteFile@20
    lstrlenA@4
    lstrcmpA@8
    GetCommandLineA@0
DEF
host=$work/host
mkdir -p "$host"
cp "$pkg"/bin/*.dll "$host/"
if llvm-dlltool -m i386 -k -d "$work/kernel32.def" -l "$work/kernel32.lib" &&
   clang --target=i686-w64-mingw32 -ffreestanding -fno-stack-protector -Wall -Werror \
     -I"$pkg/include" -c "$here/msvc_host.c" -o "$work/msvc_host.obj"; then
  for libs in "$pkg/lib" "$remade"; do
    if lld-link /nologo /nodefaultlib /entry:devkit_entry /subsystem:console /out:"$host/msvc_host.exe" \
         "$work/msvc_host.obj" "$libs/Korvel.lib" "$libs/Drubel.lib" "$work/kernel32.lib"; then
      bash "$here/run_host.sh" "$env_script" "$helper" "$host/msvc_host.exe" "$paper" >"$work/msvc_host.out"
      rc=$?
      tr -d '\r' <"$work/msvc_host.out" | sed 's/^/     | /'
      [ "$rc" = 0 ] && pass "a host linked by lld-link against $libs/Korvel.lib passes its checks" \
        || fail "the host linked by lld-link against $libs/Korvel.lib reports $rc failures"
    else
      fail "no host links with lld-link against $libs/Korvel.lib and Drubel.lib"
    fi
  done
else
  fail "the lld-link host does not compile"
fi

# The command-line program as it comes, beside the package's Korvel.dll.
bash "$here/run_host.sh" "$env_script" "$helper" "$pkg/bin/KorvelPrint.exe" show >"$work/korvel_print.out"
rc=$?
output=$(tr -d '\r' <"$work/korvel_print.out")
echo "$output" | sed 's/^/     | /'
[ "$rc" = 0 ] && echo "$output" | grep -qx "paper_name: $paper" && echo "$output" | grep -qx "printer: $PRINTER" \
  && pass "KorvelPrint.exe show from the package gives $paper on $PRINTER" \
  || fail "KorvelPrint.exe show from the package (exit code $rc) did not give $paper on $PRINTER"

[ $failures = 0 ] && echo "passed" || echo "$failures failed"
[ $failures = 0 ]
