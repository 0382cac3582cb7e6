#!/bin/bash
# Runs the printer check under Wine, then reads each PDF it produced back
# with pdftotext: the page must carry the text the program printed.
exe=$1
out=$(bash "$(dirname "$0")/suite_env.sh" run "$exe" 2>&1)
rc=$?
echo "$out"
bad=0
[ $rc -eq 0 ] || bad=1
checked=0
while IFS='|' read -r winpath mark; do
    mark=${mark%$'\r'}
    # Z:\a\b.pdf -> /a/b.pdf
    path=$(printf '%s' "${winpath#Z:}" | tr '\\' '/')
    text=$(pdftotext "$path" - 2>/dev/null | tr -s ' \n' ' ')
    if grep -qF -- "$mark" <<<"$text"; then
        echo "pdftotext finds \"$mark\" in $path"
    else
        echo "pdftotext does not find \"$mark\" in $path (got: $text)"; bad=1
    fi
    checked=$((checked + 1))
done < <(sed -n 's/^PDF-TEXT //p' <<<"$out")
[ $checked -eq 2 ] || { echo "expected PDFs from both printers, read $checked"; bad=1; }
exit $bad
