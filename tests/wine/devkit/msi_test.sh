#!/bin/bash
# The release MSI: msiinfo lists the package's four binaries and the two x64
# libraries (in the install folder's x64 folder) in it, and under
# Wine's msiexec it installs and removes them both on a fresh machine and
# after Glimmo has made the maker's key volatile, and, without a folder
# given, into the 32-bit programs' folder, leaving no folder behind at
# removal (msi_host.exe; a test filter runs only the tests it names).
#   msi_test.sh <suite_env.sh> <msi_host.exe> <zip> <msi> <work folder> [test filter]
set -u
env_script=$1 host=$2 zip=$3 msi=$4 work=$5 filter=${6:-}
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
pass() { echo "ok   $*"; }
winpath() { echo "Z:$(readlink -f "$1" | tr '/' '\\')"; }

rm -rf "$work"
mkdir -p "$work"
[ -f "$msi" ] || { echo "FAIL no installer $msi"; exit 1; }
# The binaries the installer must put in place: the release zip's own.
unzip -q "$zip" '*/bin/*' -d "$work" || { echo "FAIL cannot unzip $zip"; exit 1; }
bin=$(find "$work" -mindepth 2 -maxdepth 2 -type d -name bin)

files=$(msiinfo export "$msi" File | tail -n +4 | cut -f3 | sort | tr '\n' ' ')
[ "$files" = "Drubel.dll Drubel.dll Glimmo.exe Korvel.dll Korvel.dll KorvelPrint.exe " ] \
  && pass "msiinfo lists the four binaries and the two x64 libraries" || fail "msiinfo lists: $files"
while IFS=$'\t' read -r _ component name size _; do
  file=$bin/$name
  case "$component" in *X64) file=$bin/x64/$name ;; esac
  [ "$size" = "$(stat -c %s "$file")" ] || fail "the MSI's $name of $component has size $size"
done < <(msiinfo export "$msi" File | tail -n +4)

bash "$env_script" run "$host" "$(winpath "$msi")" "$(winpath "$bin")" ${filter:+"$filter"} || fail "msi_host.exe"

[ $failures = 0 ] && echo "passed" || echo "$failures failed"
[ $failures = 0 ]
