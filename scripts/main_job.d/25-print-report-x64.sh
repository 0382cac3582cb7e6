# The sample report printed through the 64-bit Korvel.dll: a 64-bit
# KorvelPrint.exe (built for this beside the x64 Korvel.dll; the package's
# KorvelPrint.exe is the 32-bit one) in a 64-bit Wine environment of its own,
# one copy, Letter portrait, on that environment's first printer. Says which
# bitness printed which PDF.
env64=$SUITE_BUILD/main-job-env64
export SUITE_ENV_DIR=$env64
SUITE_WINE_ARCH=win64 bash "$ENV_SCRIPT" start </dev/null || { bash "$ENV_SCRIPT" stop; exit 1; }
trap 'bash "$ENV_SCRIPT" stop' EXIT
# shellcheck disable=SC1091
. "$env64/env.sh"
bash "$SUITE_ROOT/tests/wine/standin/install_browser.sh" "$WINEPREFIX" \
    "$BUILD_WIN64/tests/wine/standin_browser.dll" || { echo "the browser control could not be installed"; exit 1; }
exe=$BUILD_WIN64/print_command/KorvelPrint.exe
python3 "$SUITE_ROOT/tests/wine/pe_check.py" "$BUILD_WIN64/print_command/Korvel.dll" --subsystem dll --arch x64 \
    >/dev/null || { echo "the Korvel.dll beside $exe is not the x64 one"; exit 1; }
folder=$SUITE_PDF_DIR_A
before=$(ls "$folder")
cmd=(KorvelPrint.exe print --printer "$SUITE_PRINTER_A" --paper Letter --margins 0.75,0.75,0.75,0.75
     --header "&w (64-bit)&bPage &p of &P" --footer "Printed by the 64-bit Korvel.dll&b&d" examples/sample_report.html)
shown=
for a in "${cmd[@]}"; do case $a in *[\ \&\;\|]*) shown+=" \"$a\"" ;; *) shown+=" $a" ;; esac; done
echo "> (64-bit)$shown"
(cd "$SUITE_ROOT" && run_windows "$exe" "${cmd[@]:1}")
rc=$?
echo "KorvelPrint.exe (64-bit) exit code: $rc"
pdf=
for _ in $(seq 120); do
    pdf=$(ls "$folder" | grep -vxF -f <(printf '%s\n' "$before") | grep '\.pdf$' | head -n 1)
    [ -n "$pdf" ] && tail -c 64 "$folder/$pdf" | grep -q '%%EOF' && break
    sleep 0.5
done
if [ -n "$pdf" ]; then
    cp "$folder/$pdf" "$MAIN_JOB_OUT/x64-$pdf"
    echo "printed by the 64-bit Korvel.dll (x64 KorvelPrint.exe): $folder/$pdf (copy in $MAIN_JOB_OUT/x64-$pdf)"
fi
[ $rc -eq 0 ] && [ -n "$pdf" ]
