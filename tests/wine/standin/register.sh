#!/bin/sh
# Registers the stand-in browser control in a Wine prefix, under the
# WebBrowser control's class identifier, through its own DllRegisterServer.
#   register.sh <prefix> <path of standin_browser.dll>
# The prefix's wineserver (if the caller runs one) and display settings are
# taken from the environment. Exit status 0 when the registration is in place.
set -eu
if [ $# -ne 2 ]; then
    echo "usage: $0 <wine prefix> <standin_browser.dll>" >&2
    exit 2
fi
prefix=$1
dll=$2
[ -d "$prefix" ] || { echo "register.sh: no prefix at $prefix" >&2; exit 1; }
[ -f "$dll" ] || { echo "register.sh: no dll at $dll" >&2; exit 1; }

export WINEPREFIX="$prefix"
export WINEDEBUG="${WINEDEBUG:--all}"
winpath=$(winepath -w "$dll")
wine regsvr32 /s "$winpath"

# A 64-bit stand-in (machine 8664 in its PE header) is registered in the
# registry's 64-bit view, which `wine reg` reads only when asked.
pe_offset=$(od -An -tu4 -j 60 -N4 "$dll" | tr -d ' ')
machine=$(od -An -tx2 -j $((pe_offset + 4)) -N2 "$dll" | tr -d ' ')
view=""
[ "$machine" = 8664 ] && view=/reg:64
key='HKEY_CLASSES_ROOT\CLSID\{8856F961-340A-11D0-A96B-00C04FD705A2}\InprocServer32'
# shellcheck disable=SC2086
if ! wine reg query "$key" /ve $view 2>/dev/null | tr -d '\r' | grep -qiF "$winpath"; then
    echo "register.sh: $key does not name $winpath" >&2
    exit 1
fi
