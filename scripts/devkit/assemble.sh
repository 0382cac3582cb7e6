#!/bin/bash
# Assembles the release package from built binaries and import libraries:
#   <name>/bin       Korvel.dll, Drubel.dll, Glimmo.exe, KorvelPrint.exe (stripped)
#   <name>/bin/x64   Korvel.dll, Drubel.dll for 64-bit hosts (--bin-x64)
#   <name>/include   korvel.h, drubel.h
#   <name>/lib       import libraries (mingw .a, Microsoft .lib) and their .def
#   <name>/lib/x64   the same for the x64 libraries (--lib-x64)
#   <name>/examples  host examples
#   <name>/docs      user guide
#   <name>/SHA256SUMS
# into <out>/<name>.zip with <out>/<name>.zip.sha256; the binaries' debug
# information (<binary>.debug, found beside each --bin, which names it in its
# .gnu_debuglink) into <out>/<name>-debug.zip as <name>/bin/<binary>.debug,
# so that unpacking both in one folder puts each beside its binary (the x64
# libraries' as <name>/bin/x64/<binary>.debug); and
# <out>/<name>.msi when --msi is given. Called by the devkit_package target.
set -euo pipefail

source_dir= name= version= out= msi= wixl=wixl company=
bins=() libs=() bins_x64=() libs_x64=()
while [ $# -gt 0 ]; do
  case "$1" in
    --source) source_dir=$2; shift 2 ;;
    --name) name=$2; shift 2 ;;
    --version) version=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --company) company=$2; shift 2 ;;
    --bin) bins+=("$2"); shift 2 ;;
    --lib) libs+=("$2"); shift 2 ;;
    --bin-x64) bins_x64+=("$2"); shift 2 ;;
    --lib-x64) libs_x64+=("$2"); shift 2 ;;
    --msi) msi=$2; shift 2 ;;
    --wixl) wixl=$2; shift 2 ;;
    *) echo "assemble.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
for v in source_dir name version out company; do
  if [ -z "${!v}" ]; then echo "assemble.sh: --${v%_dir} is required" >&2; exit 2; fi
done
[ ${#bins[@]} -gt 0 ] || { echo "assemble.sh: no --bin given" >&2; exit 2; }
for b in "${bins[@]}" "${bins_x64[@]}"; do
  for f in "$b" "$b.debug"; do
    [ -f "$f" ] || { echo "assemble.sh: $f is missing" >&2; exit 1; }
  done
done

mkdir -p "$out"
out=$(cd "$out" && pwd)
stage_root=$out/stage
stage=$stage_root/$name
debug_root=$out/stage-debug
rm -rf "$stage_root" "$debug_root"
mkdir -p "$stage"/{bin,include,lib,examples,docs} "$debug_root/$name/bin"

for b in "${bins[@]}"; do
  cp "$b" "$stage/bin/"
  cp "$b.debug" "$debug_root/$name/bin/"
done
cp "$source_dir/include/korvel.h" "$source_dir/include/drubel.h" "$stage/include/"
for l in "${libs[@]}"; do
  cp "$l" "$stage/lib/"
  def="$(dirname "$l")/$(basename "$l" | sed -e 's/^lib//' -e 's/\.\(a\|lib\)$//').def"
  [ -f "$def" ] && cp "$def" "$stage/lib/"
done
if [ ${#bins_x64[@]} -gt 0 ]; then
  mkdir -p "$stage/bin/x64" "$stage/lib/x64" "$debug_root/$name/bin/x64"
  for b in "${bins_x64[@]}"; do
    cp "$b" "$stage/bin/x64/"
    cp "$b.debug" "$debug_root/$name/bin/x64/"
  done
  for l in "${libs_x64[@]}"; do
    [ -f "$l" ] || { echo "assemble.sh: $l is missing" >&2; exit 1; }
    cp "$l" "$stage/lib/x64/"
    def="$(dirname "$l")/$(basename "$l" | sed -e 's/^lib//' -e 's/\.\(a\|lib\)$//').def"
    [ -f "$def" ] && cp "$def" "$stage/lib/x64/"
  done
fi
cp -r "$source_dir/examples/." "$stage/examples/"
cp "$source_dir/docs/user_guide.md" "$stage/docs/"
cat > "$stage/README.txt" <<TXT
$company printing suite $version

bin/       Korvel.dll (web page printing), Drubel.dll (file opener), Glimmo.exe
           (window snapshot printer), KorvelPrint.exe (prints web pages
           through Korvel.dll from a command line or a script; keep it beside
           Korvel.dll): 32-bit Windows binaries; install them side by side in
           your application's folder.
bin/x64/   Korvel.dll and Drubel.dll for 64-bit hosts (64-bit Office, a
           64-bit Python, a .NET program running 64-bit): the same exports
           and behaviour. A process loads the DLLs of its own bitness.
include/   korvel.h, drubel.h: C and C++ declarations of the exports.
lib/       libKorvel.a, libDrubel.a (mingw-w64), Korvel.lib, Drubel.lib
           (Microsoft linker), and the .def files they were made from
           (give them to dlltool with -k; see the guide); lib/x64 the same
           for the x64 DLLs.
examples/  C, VB6/VBA, C# and Python hosts, each C and C# one with its
           build line; sample_report.html, a page to print.
docs/      user_guide.md: every export, its arguments, results, units and
           texts, and the registry values and printer settings it touches.
SHA256SUMS checksums of every file in this package (sha256sum -c SHA256SUMS).

The binaries carry no debug information; $name-debug.zip holds it, one
<binary>.debug file for each, which a debugger finds beside the binary.
TXT

(cd "$stage" && find . -type f ! -name SHA256SUMS -printf '%P\n' | LC_ALL=C sort \
   | while IFS= read -r f; do sha256sum "$f"; done > SHA256SUMS)

zip_file=$out/$name.zip
rm -f "$zip_file" "$zip_file.sha256"
(cd "$stage_root" && zip -X -q -r "$zip_file" "$name")
(cd "$out" && sha256sum "$name.zip" > "$name.zip.sha256")
echo "package: $zip_file"
debug_zip=$out/$name-debug.zip
rm -f "$debug_zip" "$debug_zip.sha256"
(cd "$debug_root" && zip -X -q -r "$debug_zip" "$name")
(cd "$out" && sha256sum "$name-debug.zip" > "$name-debug.zip.sha256")
echo "debug information: $debug_zip"
for b in "$stage"/bin/* "$stage"/bin/x64/*; do
  [ -f "$b" ] || continue
  rel=${b#"$stage"/bin/}
  echo "  $rel: $(stat -c %s "$b") bytes, debug information $(stat -c %s "$debug_root/$name/bin/$rel.debug") bytes"
done

if [ -n "$msi" ]; then
  wxs=$stage_root/$name.wxs
  # An MSI version has three fields.
  msi_version=$(echo "$version" | cut -d. -f1-3)
  # Lines marked "x64" install the x64 libraries; without them they go.
  x64_lines=()
  [ ${#bins_x64[@]} -gt 0 ] || x64_lines=(-e '/<!-- x64 -->/d')
  sed -e "s|@PRODUCT@|$company Printing Suite|g" -e "s|@COMPANY@|$company|g" \
      -e "s|@VERSION@|$msi_version|g" -e "s|@BIN_DIR@|bin|g" "${x64_lines[@]}" \
      "$source_dir/scripts/devkit/suite.wxs.in" > "$wxs"
  rm -f "$msi"
  # wixl finds the files by paths relative to the folder it runs in.
  (cd "$stage" && "$wixl" --arch x86 -o "$msi" "$wxs")
  # What wixl has no element for, one query a line.
  command -v msibuild >/dev/null || { echo "assemble.sh: msibuild (msitools) is missing" >&2; exit 1; }
  while IFS= read -r query; do
    case "$query" in ''|--*) continue ;; esac
    msibuild "$msi" -q "$query" || { echo "assemble.sh: msibuild failed on: $query" >&2; exit 1; }
  done <"$source_dir/scripts/devkit/suite.msi.sql"
  echo "installer: $msi"
fi
