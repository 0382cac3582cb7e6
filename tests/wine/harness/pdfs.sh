#!/bin/bash
# PDFs that a print leaves in a printer's folder, for the scripts (sourced).
#
#   listing=$(pdf_listing FOLDER)            the PDFs there now
#   pdf=$(wait_new_pdf FOLDER "$listing" [SECONDS])
#                                            the path of a PDF not in the listing, once
#                                            it is complete (ends with %%EOF and stopped
#                                            growing); empty after SECONDS (default 60)
#   pdf_text PDF                             its text (pdftotext, UTF-8), one line; a
#                                            hyphen as typed (Wine's PostScript driver
#                                            names its glyph so that poppler reads a soft
#                                            hyphen, U+00AD)
pdf_listing() { ls "$1" 2>/dev/null | grep '\.pdf$'; }

wait_new_pdf() {
    local folder=$1 listing=$2 limit=${3:-60}
    local end=$((SECONDS + limit)) name size last="" last_size=-1
    while [ $SECONDS -lt $end ]; do
        name=$(pdf_listing "$folder" | grep -vxF -f <(printf '%s\n' "$listing") | head -n 1)
        if [ -n "$name" ] && tail -c 64 "$folder/$name" | grep -q '%%EOF'; then
            size=$(stat -c %s "$folder/$name")
            if [ "$name" = "$last" ] && [ "$size" = "$last_size" ]; then
                echo "$folder/$name"
                return 0
            fi
            last=$name
            last_size=$size
        fi
        sleep 0.3
    done
    return 1
}

pdf_text() { pdftotext "$1" - 2>/dev/null | tr '\n' ' ' | sed 's/\xc2\xad/-/g'; }
