# Printers of one test's run besides the environment's two: cups-pdf queues
# under names of any script, each writing its PDFs into a folder of its own,
# removed when the sourcing script ends. Source it, then
#   add_extra_queue NAME DEVICE OUTDIR
# DEVICE is an ASCII name for the queue's device and its configuration
# (cups-pdf takes both from the device address). A queue of that name that a
# run cut short left behind is replaced.
extra_queue_names=()
extra_queue_confs=()

remove_extra_queues() {
    local i
    for i in "${!extra_queue_names[@]}"; do
        lpadmin -x "${extra_queue_names[$i]}" 2>/dev/null
        rm -f "${extra_queue_confs[$i]}"
    done
}
trap remove_extra_queues EXIT

extra_queue_ppd() {
    local p
    for p in /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd /usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd \
             /usr/share/cups/model/CUPS-PDF_opt.ppd /usr/share/cups/model/CUPS-PDF.ppd; do
        [ -f "$p" ] && { echo "$p"; return 0; }
    done
    return 1
}

add_extra_queue() {
    local name=$1 device=$2 out=$3 ppd conf
    ppd=$(extra_queue_ppd) || { echo "extra_queue: no cups-pdf PPD" >&2; return 1; }
    conf=/etc/cups/cups-pdf-$device.conf
    extra_queue_names+=("$name")
    extra_queue_confs+=("$conf")
    lpadmin -x "$name" 2>/dev/null
    mkdir -p "$out"
    printf 'Out %s\nAnonDirName %s\n' "$out" "$out" >"$conf"
    lpadmin -p "$name" -E -v "cups-pdf:/$device" -P "$ppd" 2>&1 | grep -v deprecated >&2
    lpstat -p "$name" >/dev/null 2>&1 || { echo "extra_queue: could not add the printer $name" >&2; return 1; }
}
