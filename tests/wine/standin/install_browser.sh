#!/bin/sh
# Leaves a Wine prefix as the browser's own setup leaves a machine, with the
# stand-in playing the browser control: the control registered under the
# WebBrowser class identifier (register.sh), the browser's version value
# that Korvel's version check reads, and the browser's page-setup values at
# their usual defaults (Korvel writes a request's settings only into values
# that exist). For the main job's private environment.
#   install_browser.sh <prefix> <path of standin_browser.dll>
# (WINEARCH=win64: a 64-bit prefix, with a 64-bit stand-in, both views written.)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
# It checks the arguments too.
sh "$here/register.sh" "$@"

export WINEPREFIX="$1"
export WINEDEBUG="${WINEDEBUG:--all}"
reg=$(mktemp --suffix=.reg)
trap 'rm -f "$reg"' EXIT
cat >"$reg" <<'REG'
REGEDIT4

[HKEY_LOCAL_MACHINE\Software\Microsoft\Internet Explorer\Version Vector]
"IE"="6.0000"

[HKEY_CURRENT_USER\Software\Microsoft\Internet Explorer\PageSetup]
"header"="&w&bPage &p of &P"
"footer"="&u&b&d"
"margin_left"="0.750000"
"margin_right"="0.750000"
"margin_top"="0.750000"
"margin_bottom"="0.750000"
REG
wine regedit /S "$(winepath -w "$reg")"
# A 64-bit prefix has a second view of HKEY_LOCAL_MACHINE\Software, the one
# 64-bit programs read; regedit wrote the 32-bit one.
if [ "${WINEARCH:-win32}" = win64 ]; then
    wine reg import "$(winepath -w "$reg")" /reg:64 >/dev/null 2>&1 \
        || { echo "install_browser.sh: the 64-bit view could not be written" >&2; exit 1; }
fi
if ! wine reg query 'HKEY_CURRENT_USER\Software\Microsoft\Internet Explorer\PageSetup' /v margin_bottom \
        2>/dev/null | tr -d '\r' | grep -q '0\.750000'; then
    echo "install_browser.sh: the page-setup values were not written" >&2
    exit 1
fi
