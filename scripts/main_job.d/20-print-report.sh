# Prints the sample report with KorvelPrint.exe, the command-line client of
# Korvel.dll, on the second PDF printer (A4 landscape, margins of 1 inch left
# and right and 0.75 top and bottom, a header and a footer, two copies), then
# says where the PDFs are. The stand-in plays the browser control here,
# installed as the browser's setup leaves a machine.
bash "$SUITE_ROOT/tests/wine/standin/install_browser.sh" "$WINEPREFIX" \
    "$BUILD_WIN/tests/wine/standin_browser.dll" || { echo "the browser control could not be installed"; exit 1; }
folder=$SUITE_PDF_DIR_B
before=$(ls "$folder")
cmd=(KorvelPrint.exe print --printer "$SUITE_PRINTER_B" --paper A4 --landscape --margins 1,1,0.75,0.75
     --header "&w&bPage &p of &P" --footer "Printed by KorvelPrint&b&b&d" --copies 2 examples/sample_report.html)
# The command line as typed at a Windows prompt.
shown=
for a in "${cmd[@]}"; do case $a in *[\ \&\;\|]*) shown+=" \"$a\"" ;; *) shown+=" $a" ;; esac; done
echo ">$shown"
(cd "$SUITE_ROOT" && run_windows "$BUILD_WIN/print_command/${cmd[0]}" "${cmd[@]:1}")
rc=$?
echo "KorvelPrint.exe exit code: $rc"
# cups-pdf writes each job a moment after the spooler takes it.
pdfs=
for _ in $(seq 120); do
    pdfs=$(ls "$folder" | grep -vxF -f <(printf '%s\n' "$before") | grep '\.pdf$')
    complete=0
    for name in $pdfs; do tail -c 64 "$folder/$name" | grep -q '%%EOF' && complete=$((complete + 1)); done
    [ "$complete" -ge 2 ] && break
    sleep 0.5
done
for name in $pdfs; do
    cp "$folder/$name" "$MAIN_JOB_OUT/" 2>/dev/null
    echo "printed by the 32-bit Korvel.dll (KorvelPrint.exe): $folder/$name (copy in $MAIN_JOB_OUT/$name)"
done
[ $rc -eq 0 ] && [ "$(echo "$pdfs" | grep -c .)" -eq 2 ]
