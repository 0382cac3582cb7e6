#!/bin/bash
# Installs what building and testing the suite needs on Debian, skipping what
# is already there. Non-interactive and safe to run again. Run as root.
#
#   scripts/install_deps.sh
set -u
export DEBIAN_FRONTEND=noninteractive

# Native packages (mingw-w64 for i686 and for x86-64, Wine for 64-bit
# programs, whose 64-bit prefixes run the 32-bit ones too), then the 32-bit
# ones Wine needs to run programs and see CUPS printers (name:i386).
NATIVE=(
    cmake make g++ googletest libgtest-dev python3
    g++-mingw-w64-i686-win32 gcc-mingw-w64-i686-win32 binutils-mingw-w64-i686 mingw-w64-i686-dev
    g++-mingw-w64-x86-64-win32 gcc-mingw-w64-x86-64-win32 binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev
    wine wine64 xvfb x11-utils xdotool
    cups cups-client cups-bsd printer-driver-cups-pdf ghostscript poppler-utils imagemagick
    clang lld llvm msitools wixl zip unzip mono-mcs
)
I386=(wine32:i386 libcups2:i386 libgnutls30:i386)

if [ "$(id -u)" != 0 ]; then
    echo "install_deps: run as root (apt-get needs it)" >&2
    exit 1
fi

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

missing=()
for p in "${NATIVE[@]}" "${I386[@]}"; do
    installed "$p" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "install_deps: everything is installed"
    exit 0
fi

if ! dpkg --print-foreign-architectures | grep -qx i386; then
    echo "install_deps: adding the i386 architecture"
    dpkg --add-architecture i386 || exit 1
fi

echo "install_deps: installing ${missing[*]}"
apt-get update -q || exit 1
apt-get install -y -q "${missing[@]}" </dev/null || exit 1

still=()
for p in "${missing[@]}"; do installed "$p" || still+=("$p"); done
if [ ${#still[@]} -ne 0 ]; then
    echo "install_deps: still missing: ${still[*]}" >&2
    exit 1
fi
echo "install_deps: done"
