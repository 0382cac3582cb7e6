# Opens a sample window, brings it to the front and runs Glimmo.exe in direct
# mode: the snapshot goes to the default printer (the first PDF printer); then
# says where the PDF is.
out=$(run_windows "$BUILD_WIN/tests/wine/glimmo_snapshot_sample.exe" \
    "Z:$(echo "$BUILD_WIN/snapshot/Glimmo.exe" | tr '/' '\\')" "$SUITE_PDF_WINDIR_A")
rc=$?
printf '%s\n' "$out" | tr -d '\r' | grep -v '^PDF '
pdf=$(printf '%s\n' "$out" | tr -d '\r' | sed -n 's/^PDF //p')
if [ -n "$pdf" ]; then
    cp "$SUITE_PDF_DIR_A/$pdf" "$MAIN_JOB_OUT/" 2>/dev/null
    echo "snapshot printed: $SUITE_PDF_DIR_A/$pdf (copy in $MAIN_JOB_OUT/$pdf)"
fi
[ $rc -eq 0 ] && [ -n "$pdf" ]
