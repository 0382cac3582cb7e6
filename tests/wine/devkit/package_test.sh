#!/bin/bash
# The release package as a host developer gets it:
#   package_test.sh <suite_env.sh> <browser_version.exe> <zip> <msi or -> <work folder>
# - the zip matches its .sha256, every file in it matches SHA256SUMS, and it
#   holds the binaries, headers, import libraries, examples and guide;
# - a C host built from the unpacked header, import libraries and example
#   alone calls KorvelGetPaperName and VediFile under Wine and gets the
#   default printer's paper, the default printer and the shell's 2 for a
#   missing file;
# - the same header and Korvel.lib/Drubel.lib link a host with lld-link;
# - msiinfo lists the three binaries in the MSI, and under Wine the MSI
#   installs them side by side into the folder given and removes them again.
set -u
env_script=$1 helper=$2 zip=$3 msi=$4 work=$5
here=$(cd "$(dirname "$0")" && pwd)
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
pass() { echo "ok   $*"; }

env_file=${SUITE_ENV_DIR:?}/env.sh
[ -f "$env_file" ] || { echo "package_test.sh: the environment is not started" >&2; exit 1; }
# shellcheck disable=SC1090
. "$env_file"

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

for f in bin/Korvel.dll bin/Drubel.dll bin/Glimmo.exe include/korvel.h include/drubel.h \
         lib/libKorvel.a lib/libDrubel.a lib/Korvel.lib lib/Drubel.lib \
         examples/c/bind_by_name.c examples/c/link_time.c examples/vb6/Korvel.bas \
         examples/csharp/Korvel.cs examples/python/korvel.py docs/user_guide.md; do
  [ -s "$pkg/$f" ] || fail "the package lacks $f"
done
pass "the package holds binaries, headers, import libraries, examples and guide"

paper=$(bash "$here/expected_paper.sh") || { fail "no expected paper"; paper="(unknown)"; }

# A host from the package alone: its example, its header, its import libraries.
host=$work/host
mkdir -p "$host"
cp "$pkg"/bin/*.dll "$host/"
if i686-w64-mingw32-gcc -std=c99 -Wall -Werror -I"$pkg/include" "$pkg/examples/c/link_time.c" \
     -L"$pkg/lib" -lKorvel -lDrubel -static-libgcc -o "$host/link_time.exe"; then
  pass "link_time.c builds from the package with mingw"
  bash "$here/run_host.sh" "$env_script" "$helper" "$host/link_time.exe" 'C:\windows\devkit-no-such-file.txt' >"$work/link_time.out"
  rc=$?
  output=$(tr -d '\r' <"$work/link_time.out")
  echo "$output" | sed 's/^/     | /'
  echo "$output" | grep -qx "paper name: $paper" && pass "KorvelGetPaperName gives $paper" \
    || fail "KorvelGetPaperName did not give $paper"
  echo "$output" | grep -qx "printer: $PRINTER" && pass "KorvelGetPrinterName gives $PRINTER" \
    || fail "KorvelGetPrinterName did not give $PRINTER"
  echo "$output" | grep -qx "open: 2" && pass "VediFile of a missing file gives 2" \
    || fail "VediFile of a missing file did not give 2"
  [ "$rc" = 1 ] && pass "the example reports the failed open in its exit code" \
    || fail "the example's exit code is $rc, expected 1 for the failed open"
else
  fail "link_time.c does not build from the package"
fi

# The Microsoft-format import libraries, through lld-link.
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
if llvm-dlltool -m i386 -k -d "$work/kernel32.def" -l "$work/kernel32.lib" &&
   clang --target=i686-w64-mingw32 -ffreestanding -fno-stack-protector -DDEVKIT_QUERIES -Wall -Werror \
     -I"$pkg/include" -c "$here/msvc_host.c" -o "$work/msvc_host.obj" &&
   lld-link /nologo /nodefaultlib /entry:devkit_entry /subsystem:console /out:"$host/msvc_host.exe" \
     "$work/msvc_host.obj" "$pkg/lib/Korvel.lib" "$pkg/lib/Drubel.lib" "$work/kernel32.lib"; then
  pass "a host links with lld-link against Korvel.lib and Drubel.lib"
  bash "$here/run_host.sh" "$env_script" "$helper" "$host/msvc_host.exe" "$paper" >"$work/msvc_host.out"
  rc=$?
  output=$(tr -d '\r' <"$work/msvc_host.out")
  echo "$output" | sed 's/^/     | /'
  [ "$rc" = 0 ] && pass "the lld-linked host's checks pass" || fail "the lld-linked host reports $rc failures"
else
  fail "no host links with lld-link against the package's .lib files"
fi

if [ "$msi" != "-" ]; then
  files=$(msiinfo export "$msi" File | tail -n +4 | cut -f3 | sort | tr '\n' ' ')
  [ "$files" = "Drubel.dll Glimmo.exe Korvel.dll " ] && pass "msiinfo lists the three binaries" \
    || fail "msiinfo lists: $files"
  while IFS=$'\t' read -r _ _ name size _; do
    [ "$size" = "$(stat -c %s "$pkg/bin/$name")" ] || fail "the MSI's $name has size $size"
  done < <(msiinfo export "$msi" File | tail -n +4)
  folder="devkit-msi-$$"
  msi_win="Z:$(echo "$msi" | tr '/' '\\')"
  msiexec="$WINEPREFIX/drive_c/windows/system32/msiexec.exe"
  bash "$env_script" run "$msiexec" /i "$msi_win" /qn "INSTALLDIR=C:\\$folder" >"$work/msi-install.log" 2>&1
  rc=$?
  installed=$WINEPREFIX/drive_c/$folder
  ok=1
  for f in Korvel.dll Drubel.dll Glimmo.exe; do
    cmp -s "$pkg/bin/$f" "$installed/$f" || ok=0
  done
  [ "$rc" = 0 ] && [ $ok = 1 ] && pass "the MSI installs the three binaries into C:\\$folder" \
    || fail "the MSI did not install the three binaries into C:\\$folder (msiexec $rc)"
  bash "$env_script" run "$msiexec" /x "$msi_win" /qn >"$work/msi-remove.log" 2>&1
  rc=$?
  left=$(ls "$installed" 2>/dev/null)
  [ "$rc" = 0 ] && [ -z "$left" ] && pass "removing the MSI removes them" \
    || fail "after removal (msiexec $rc) the folder holds: $left"
  rm -rf "$installed"
fi

[ $failures = 0 ] && echo "passed" || echo "$failures failed"
[ $failures = 0 ]
