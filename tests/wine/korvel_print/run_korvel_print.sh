#!/bin/bash
# KorvelPrint's host program in the Wine environment (through run_print.sh),
# with a third printer whose name holds a letter outside 7-bit ASCII: a
# cups-pdf queue "Büro_<tag>" (the environment's tag, so that two build
# trees do not share it), added before the host runs and removed after.
#   run_korvel_print.sh <suite_env.sh> <host.exe> <manifest file> [test filter]
set -u
here=$(cd "$(dirname "$0")" && pwd)
: "${SUITE_ENV_DIR:?}"
tag=$(printf '%s' "$SUITE_ENV_DIR" | md5sum | cut -c1-6)
name="Büro_$tag"
# The device and its configuration under an ASCII name: cups-pdf takes
# both from the device address.
device="Buero_$tag"
conf=/etc/cups/cups-pdf-$device.conf
out=$SUITE_ENV_DIR/pdf/Buero
ppd=
for p in /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd /usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd \
         /usr/share/cups/model/CUPS-PDF_opt.ppd /usr/share/cups/model/CUPS-PDF.ppd; do
    [ -f "$p" ] && { ppd=$p; break; }
done
[ -n "$ppd" ] || { echo "run_korvel_print: no cups-pdf PPD" >&2; exit 1; }
remove() {
    lpadmin -x "$name" 2>/dev/null
    rm -f "$conf"
}
trap remove EXIT
mkdir -p "$out"
printf 'Out %s\nAnonDirName %s\n' "$out" "$out" >"$conf"
lpadmin -p "$name" -E -v "cups-pdf:/$device" -P "$ppd" 2>&1 | grep -v deprecated >&2
lpstat -p "$name" >/dev/null 2>&1 || { echo "run_korvel_print: could not add the printer $name" >&2; exit 1; }
bash "$here/../print/run_print.sh" "$@"
