#!/usr/bin/env python3
"""Checks the PDFs that the printers host named in its manifest.

Each manifest line is "<case> <folder> <file name>", the folder one of A, B
(SUITE_PDF_DIR_A / _B), BUERO or GREEK (PRINTERS_PDF_DIR_BUERO / _GREEK).
For each case: how many PDFs, the paper and orientation of every page (a
landscape page is wider than high), and the page's title on it.
"""
import os
import subprocess
import sys
from collections import defaultdict

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "print"))
from pdf_facts import page_facts  # noqa: E402

A4 = (595.28, 841.89)
A5 = (419.53, 595.28)
LETTER = (612.0, 792.0)


def landscape(paper):
    return (paper[1], paper[0])


# case -> (count, (width, height) in points, title)
CASES = {
    "users_own_a5_landscape": (1, landscape(A5), "Own Defaults"),
    "default_named_in_greek": (1, LETTER, "Greek Default"),
    "buero_unicode_entry": (1, A4, "Buero Unicode"),
    "buero_ansi_entry": (1, landscape(A4), "Buero Ansi"),
    "greek_printer_a5": (1, A5, "Greek Printer"),
}

FOLDERS = {"A": "SUITE_PDF_DIR_A", "B": "SUITE_PDF_DIR_B", "BUERO": "PRINTERS_PDF_DIR_BUERO",
           "GREEK": "PRINTERS_PDF_DIR_GREEK"}


def text(path):
    return subprocess.run(["pdftotext", "-f", "1", "-l", "1", path, "-"], capture_output=True, text=True,
                          check=True).stdout


def main():
    cases = defaultdict(list)
    with open(sys.argv[1], encoding="utf-8") as f:
        for line in f:
            parts = line.strip().split(" ", 2)
            if len(parts) == 3:
                cases[parts[0]].append(os.path.join(os.environ.get(FOLDERS.get(parts[1], ""), ""), parts[2]))
    failures = []
    for case, pdfs in cases.items():
        if case not in CASES:
            failures.append(f"{case}: no such case")
            continue
        count, (ew, eh), title = CASES[case]
        if len(pdfs) != count:
            failures.append(f"{case}: {len(pdfs)} PDFs, expected {count}")
        for path in pdfs:
            name = os.path.basename(path)
            pages, w, h = page_facts(path)
            if abs(w - ew) > 2 or abs(h - eh) > 2:
                failures.append(f"{case} {name}: page {w:.1f}x{h:.1f} pts, expected {ew:.1f}x{eh:.1f}")
            if pages != 1:
                failures.append(f"{case} {name}: {pages} pages, expected 1")
            if title not in " ".join(text(path).split()):
                failures.append(f"{case} {name}: title {title!r} not on the page")
        print(f"{case}: {len(pdfs)} PDF(s) checked")
    for f in failures:
        print("FAIL " + f)
    if not cases:
        print("FAIL the manifest names no PDF")
        return 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
