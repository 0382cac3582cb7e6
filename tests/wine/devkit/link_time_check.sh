# Sourced by the package tests: check_link_time <exe> <what> runs a link-time
# example against a missing file and checks the paper, the printer (through
# the ANSI and the Unicode entry) and the shell's 2 it gives. Uses the caller's here, env_script, helper, work, paper,
# PRINTER, pass and fail.
check_link_time() {  # <exe> <what>
  local exe=$1 what=$2 rc output
  bash "$here/run_host.sh" "$env_script" "$helper" "$exe" 'C:\windows\devkit-no-such-file.txt' >"$work/link_time.out"
  rc=$?
  output=$(tr -d '\r' <"$work/link_time.out")
  echo "$output" | sed 's/^/     | /'
  echo "$output" | grep -qx "paper name: $paper" && pass "$what: KorvelGetPaperName gives $paper" \
    || fail "$what: KorvelGetPaperName did not give $paper"
  echo "$output" | grep -qx "printer: $PRINTER" && pass "$what: KorvelGetPrinterName gives $PRINTER" \
    || fail "$what: KorvelGetPrinterName did not give $PRINTER"
  echo "$output" | grep -qxF "printer (Unicode entry): $PRINTER" && pass "$what: KorvelGetPrinterNameW gives $PRINTER" \
    || fail "$what: KorvelGetPrinterNameW did not give $PRINTER"
  echo "$output" | grep -qx "open: 2" && pass "$what: VediFile of a missing file gives 2" \
    || fail "$what: VediFile of a missing file did not give 2"
  [ "$rc" = 1 ] && pass "$what: the failed open shows in the exit code" \
    || fail "$what: exit code $rc, expected 1 for the failed open"
}
