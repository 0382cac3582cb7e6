#!/usr/bin/env python3
"""Checks the PDFs that KorvelPrint printed for korvel_print_host.

Manifest lines are "<case> <A|B> <file name>". For each case: how many PDFs,
the paper and orientation of every page, and the header, footer, title and
text against each of the four margins the command line gave. The stand-in
browser control starts the header, footer, title and text at the left
margin, centres the header in the top margin and the footer in the bottom
one, puts the title's first line at the top margin and wraps the text at the
right margin.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "print"))
from check_pdfs import PT, SLACK, line_box, page_facts, read_manifest, words  # noqa: E402

CASES = {
    # print --paper legal --landscape --margins 0.5,1,0.75,1.25 --copies 2 ...
    "settings": {
        "count": 2,
        "paper": (1008.0, 612.0),  # Legal landscape
        "margins": (0.5, 1.0, 0.75, 1.25),  # left, right, top, bottom
        "header": "KorvelPrint Header 1 of 1",
        "footer": "KorvelPrint Footer Settings Page",
        "titles": ["Settings Page", "Settings Page"],
    },
    # two addresses with a header and a footer; the user's margins (0.5 inch) and paper (Letter portrait)
    "list": {
        "count": 2,
        "paper": (612.0, 792.0),
        "margins": (0.5, 0.5, 0.5, 0.5),
        "header": "KorvelPrint List 1",
        "footer": "KorvelPrint List Footer",
        "titles": ["First Page", "Second Page"],
    },
}


def near(a, b, slack=SLACK):
    return abs(a - b) <= slack


def check_band(name, ws, phrase, what, left, band_top, band_bottom, failures):
    """A header or footer line: at the left margin, centred in its band."""
    box = line_box(ws, phrase)
    if not box:
        failures.append(f"{name}: {what} {phrase!r} not found")
        return
    if not near(box[0], left):
        failures.append(f"{name}: {what} starts at {box[0]:.1f}, not at the left margin {left:.1f}")
    if not near((box[1] + box[3]) / 2, (band_top + band_bottom) / 2, 3) or box[1] < band_top or box[3] > band_bottom:
        failures.append(f"{name}: {what} {box[1]:.1f}-{box[3]:.1f} not centred in its margin "
                        f"{band_top:.1f}-{band_bottom:.1f}")


def check_pdf(case, wanted, path, failures):
    name = f"{case} {os.path.basename(path)}"
    pages, w, h = page_facts(path)
    ew, eh = wanted["paper"]
    if not (near(w, ew, 2) and near(h, eh, 2)):
        failures.append(f"{name}: page {w:.1f}x{h:.1f} pts, expected {ew}x{eh}")
    if pages != 1:
        failures.append(f"{name}: {pages} pages, expected 1")
    left, right, top, bottom = (m * PT for m in wanted["margins"])
    ws = words(path)

    check_band(name, ws, wanted["header"], "header", left, 0, top, failures)
    check_band(name, ws, wanted["footer"], "footer", left, h - bottom, h, failures)

    title = next((t for t in wanted["titles"] if line_box(ws, "Body of " + t)), None)
    if not title:
        failures.append(f"{name}: none of the titles {wanted['titles']} found")
        return None
    box = line_box(ws, title)
    if not box or not near(box[0], left) or box[1] < top - SLACK or box[1] > top + 12:
        failures.append(f"{name}: title {box} not at the top left corner of the margins ({left:.1f},{top:.1f})")
    # The text: every line within the side margins, the longest one ending
    # near the right margin (less than the width of a short word and a
    # blank before it: closer than a half-inch difference of margins).
    body_top = line_box(ws, "Body of " + title)[1]
    body = [wd for wd in ws if wd[2] >= body_top - SLACK and wd[4] <= h - bottom + SLACK]
    if min(wd[1] for wd in body) < left - SLACK:
        failures.append(f"{name}: text left of the left margin {left:.1f}")
    end = max(wd[3] for wd in body)
    if end > w - right + SLACK or end < w - right - 30:
        failures.append(f"{name}: the text's lines end at {end:.1f}, the right margin is at {w - right:.1f}")
    return title


def main():
    cases = read_manifest(sys.argv[1])
    failures = []
    for case, wanted in CASES.items():
        pdfs = cases.get(case, [])
        if len(pdfs) != wanted["count"]:
            failures.append(f"{case}: {len(pdfs)} PDFs, expected {wanted['count']}")
        titles = [check_pdf(case, wanted, p, failures) for p in pdfs]
        if sorted(t for t in titles if t) != sorted(wanted["titles"]):
            failures.append(f"{case}: titles {titles}, expected {wanted['titles']}")
        print(f"{case}: {len(pdfs)} PDF(s) checked")
    for f in failures:
        print("FAIL " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
