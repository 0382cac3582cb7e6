#!/usr/bin/env python3
"""Checks the PDF of a print request that took its margins from the page-setup
dialog (left and right 0.5 inch, top 0.75, bottom 1.0) on A4 portrait."""
import re
import subprocess
import sys
from html import unescape

PT = 72.0
SLACK = 1.5
A4 = (595.28, 841.89)
LEFT, RIGHT, TOP, BOTTOM = 0.5 * PT, 0.5 * PT, 0.75 * PT, 1.0 * PT


def page_size(path):
    out = subprocess.run(["pdfinfo", path], capture_output=True, text=True, check=True).stdout
    size = re.search(r"Page size:\s+([\d.]+) x ([\d.]+) pts", out)
    rot = re.search(r"Page rot:\s+(\d+)", out)
    w, h = float(size.group(1)), float(size.group(2))
    if rot and int(rot.group(1)) % 180 == 90:
        w, h = h, w
    return w, h


def words(path):
    out = subprocess.run(["pdftotext", "-bbox", "-f", "1", "-l", "1", path, "-"],
                         capture_output=True, text=True, check=True).stdout
    return [(unescape(m.group(5)), float(m.group(1)), float(m.group(2)), float(m.group(3)), float(m.group(4)))
            for m in re.finditer(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>',
                                 out)]


def box(all_words, phrase):
    want = phrase.split()
    texts = [w[0] for w in all_words]
    for i in range(len(texts) - len(want) + 1):
        if texts[i:i + len(want)] == want:
            part = all_words[i:i + len(want)]
            return (min(p[1] for p in part), min(p[2] for p in part),
                    max(p[3] for p in part), max(p[4] for p in part))
    return None


def main():
    path = sys.argv[1]
    failures = []
    w, h = page_size(path)
    if abs(w - A4[0]) > 2 or abs(h - A4[1]) > 2:
        failures.append(f"page {w:.1f}x{h:.1f} pts, expected A4 portrait {A4[0]}x{A4[1]}")
    ws = words(path)
    title = box(ws, "Setup Check")
    body = box(ws, "Body of Setup Check,")
    header = box(ws, "Setup Header")
    footer = box(ws, "Setup Footer")
    if not title:
        failures.append("title not found")
    else:
        # The text starts at the left margin of half an inch (not the browser's 0.75).
        if abs(title[0] - LEFT) > 4:
            failures.append(f"title starts at x={title[0]:.1f}, expected the left margin {LEFT:.1f}")
        if title[1] < TOP - SLACK:
            failures.append(f"title top {title[1]:.1f} above the top margin {TOP:.1f}")
    if not body or body[2] > w - RIGHT + SLACK:
        failures.append("body text missing or beyond the right margin")
    if not header:
        failures.append("header not found")
    elif header[3] > TOP + SLACK:
        failures.append(f"header bottom {header[3]:.1f} below the top margin {TOP:.1f}")
    if not footer:
        failures.append("footer not found")
    elif footer[1] < h - BOTTOM - SLACK:
        failures.append(f"footer top {footer[1]:.1f} above the bottom margin {h - BOTTOM:.1f}")
    for f in failures:
        print("FAIL " + f)
    print(f"checked {path}: page {w:.1f}x{h:.1f}, title at {title[0] if title else None}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
