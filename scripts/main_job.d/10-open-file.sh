# Opens a sample text file with VediFile and prints the shell's result.
sample=$MAIN_JOB_OUT/sample.txt
printf 'A sample file opened through Drubel.dll.\r\n' >"$sample"
win_sample="Z:$(echo "$sample" | tr '/' '\\')"
run_windows "$BUILD_WIN/tests/wine/drubel_open_file.exe" "$win_sample"
