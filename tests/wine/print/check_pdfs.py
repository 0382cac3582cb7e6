#!/usr/bin/env python3
"""Checks the PDFs that a print host named in its manifest.

Each manifest line is "<family>_<case> <A|B> <file name>"; the file lies in
the folder of printer A or B (SUITE_PDF_DIR_A / SUITE_PDF_DIR_B). For each
case: how many PDFs, the paper and orientation of every page, and where the
header, footer (both of their parts), title and body text sit relative to
the margins asked for.
"""
import os
import re
import subprocess
import sys
from collections import defaultdict
from html import unescape

from pdf_facts import page_facts

PT = 72.0  # points per inch
SLACK = 1.5  # points of rounding between device units and PDF points

# case -> expectations
CASES = {
    "two_copies": {
        "count": 2,
        "paper": (841.89, 595.28),  # A4 landscape
        "margin": 0.75,
        "header": "Korvel Header 1 of 1",
        "header_right": "Korvel Right",
        "footer": "Korvel Footer Quarterly Report",
        "footer_right": "Foot Right",
        "titles": ["Quarterly Report", "Quarterly Report"],
    },
    "prompted": {
        "count": 1,
        "paper": (841.89, 595.28),  # A4 landscape, the print dialog's default for B
        "margin": 0.75,
        "header": "Prompted 1",
        "header_right": "Prompted Right",
        "footer": "Prompted footer",
        "footer_right": "Prompted End",
        "titles": ["Prompted Page"],
    },
    # Two hosts printing at once (tests/wine/reliability/two_hosts.sh).
    "first": {
        "count": 1,
        "paper": (841.89, 595.28),  # A4 landscape
        "margin": 1.0,
        "header": "First host header",
        "header_right": "First Right",
        "footer": "First host footer",
        "footer_right": "First End",
        "titles": ["First Host Page"],
    },
    "second": {
        "count": 1,
        "paper": (612.0, 1008.0),  # Legal portrait
        "margin": 0.5,
        "header": "Second host header",
        "header_right": "Second Right",
        "footer": "Second host footer",
        "footer_right": "Second End",
        "titles": ["Second Host Page"],
    },
    # A host thread in the multithreaded apartment (print_host.cpp).
    "mta": {
        "count": 1,
        "paper": (595.28, 841.89),  # A4 portrait
        "margin": 1.0,
        "header": "MTA header",
        "header_right": "MTA Right",
        "footer": "MTA footer",
        "footer_right": "MTA End",
        "titles": ["Multithreaded Host"],
    },
    # A host in the multithreaded apartment (tests/wine/reliability/apartment.sh).
    "multithreaded": {
        "count": 1,
        "paper": (841.89, 595.28),  # A4 landscape
        "margin": 1.0,
        "header": "Multithreaded host header",
        "header_right": "MTA Right",
        "footer": "Multithreaded host footer",
        "footer_right": "MTA End",
        "titles": ["Multithreaded Host Page"],
    },
    "list": {
        "count": 3,
        "paper": (612.0, 792.0),  # Letter portrait
        "margin": 0.5,
        "header": "List 1",
        "header_right": "List Right",
        "footer": "List footer",
        "footer_right": "List End",
        "titles": ["First Page", "Second Page", "Third Page"],
    },
}


def words(path):
    """(text, xMin, yMin, xMax, yMax) of every word on the first page, as displayed."""
    out = subprocess.run(["pdftotext", "-bbox", "-f", "1", "-l", "1", path, "-"],
                         capture_output=True, text=True, check=True).stdout
    found = []
    for m in re.finditer(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>', out):
        found.append((unescape(m.group(5)), float(m.group(1)), float(m.group(2)),
                      float(m.group(3)), float(m.group(4))))
    return found


def line_box(all_words, phrase):
    """Bounding box of the consecutive words that spell `phrase`, or None."""
    want = phrase.split()
    texts = [w[0] for w in all_words]
    for i in range(len(texts) - len(want) + 1):
        if texts[i:i + len(want)] == want:
            part = all_words[i:i + len(want)]
            return (min(p[1] for p in part), min(p[2] for p in part),
                    max(p[3] for p in part), max(p[4] for p in part))
    return None


def check_case(case, pdfs, failures):
    wanted = CASES[case.split("_", 1)[1]]
    if len(pdfs) != wanted["count"]:
        failures.append(f"{case}: {len(pdfs)} PDFs, expected {wanted['count']}")
    titles = []
    margin = wanted["margin"] * PT
    for path in pdfs:
        name = os.path.basename(path)
        pages, w, h = page_facts(path)
        ew, eh = wanted["paper"]
        if abs(w - ew) > 2 or abs(h - eh) > 2:
            failures.append(f"{case} {name}: page {w:.1f}x{h:.1f} pts, expected {ew}x{eh}")
        if pages != 1:
            failures.append(f"{case} {name}: {pages} pages, expected 1")
        ws = words(path)
        header = line_box(ws, wanted["header"])
        footer = line_box(ws, wanted["footer"])
        if not header:
            failures.append(f"{case} {name}: header {wanted['header']!r} not found")
        elif header[3] > margin + SLACK:
            failures.append(f"{case} {name}: header bottom {header[3]:.1f} below the top margin {margin:.1f}")
        if not footer:
            failures.append(f"{case} {name}: footer {wanted['footer']!r} not found")
        elif footer[1] < h - margin - SLACK:
            failures.append(f"{case} {name}: footer top {footer[1]:.1f} above the bottom margin {h - margin:.1f}")
        # Header and footer lie across the whole width between the side
        # margins: the left part starts at the left one, the part after the
        # &b ends at the right one, on portrait and landscape pages alike.
        for what, left, right_text in (("header", header, wanted["header_right"]),
                                       ("footer", footer, wanted["footer_right"])):
            right = line_box(ws, right_text)
            if left and abs(left[0] - margin) > SLACK:
                failures.append(f"{case} {name}: {what} starts at x={left[0]:.1f}, not the left margin {margin:.1f}")
            if not right:
                failures.append(f"{case} {name}: {what}'s right part {right_text!r} not found")
            elif abs(right[2] - (w - margin)) > SLACK:
                failures.append(f"{case} {name}: {what}'s right part ends at x={right[2]:.1f}, "
                                f"not the right margin {w - margin:.1f}")
            elif left and abs(right[1] - left[1]) > SLACK:
                failures.append(f"{case} {name}: {what}'s right part is not on its line")
        title = next((t for t in wanted["titles"] if line_box(ws, t)), None)
        if not title:
            failures.append(f"{case} {name}: none of the titles {wanted['titles']} found")
            continue
        titles.append(title)
        box = line_box(ws, title)
        if box[0] < margin - SLACK or box[1] < margin - SLACK:
            failures.append(f"{case} {name}: title at ({box[0]:.1f},{box[1]:.1f}) outside the margins {margin:.1f}")
        body = line_box(ws, "Body of " + title)
        if not body or body[0] < margin - SLACK or body[2] > w - margin + SLACK:
            failures.append(f"{case} {name}: body text missing or outside the side margins")
    if sorted(titles) != sorted(wanted["titles"]):
        failures.append(f"{case}: titles {titles}, expected {wanted['titles']}")
    print(f"{case}: {len(pdfs)} PDF(s) checked")


def read_manifest(manifest):
    """{case: [PDF paths]} from lines "<case> <A|B> <file name>"."""
    folders = {"A": os.environ.get("SUITE_PDF_DIR_A", ""), "B": os.environ.get("SUITE_PDF_DIR_B", "")}
    cases = defaultdict(list)
    with open(manifest, encoding="latin-1") as f:
        for line in f:
            parts = line.strip().split(" ", 2)
            if len(parts) == 3:
                cases[parts[0]].append(os.path.join(folders[parts[1]], parts[2]))
    return cases


def main():
    cases = read_manifest(sys.argv[1])
    failures = []
    for case, pdfs in cases.items():
        check_case(case, pdfs, failures)
    for f in failures:
        print("FAIL " + f)
    if not cases:
        print("FAIL the manifest names no PDF")
        return 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
