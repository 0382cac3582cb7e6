# Prints the sample report through Korvel.dll's KorvelExecWBPrint on the
# second PDF printer (margins 0.75 inch, header and footer, A4 landscape,
# two copies), then says where the PDFs are.
page="Z:$(echo "$SUITE_ROOT/examples/sample_report.html" | tr '/' '\\')"
out=$(run_windows "$BUILD_WIN/tests/wine/print_report.exe" "$page" "$SUITE_PRINTER_B" "$SUITE_PDF_WINDIR_B")
rc=$?
printf '%s\n' "$out" | tr -d '\r' | grep -v '^PDF '
pdfs=$(printf '%s\n' "$out" | tr -d '\r' | sed -n 's/^PDF //p')
for name in $pdfs; do
    cp "$SUITE_PDF_DIR_B/$name" "$MAIN_JOB_OUT/" 2>/dev/null
    echo "printed: $SUITE_PDF_DIR_B/$name (copy in $MAIN_JOB_OUT/$name)"
done
[ $rc -eq 0 ] && [ -n "$pdfs" ]
