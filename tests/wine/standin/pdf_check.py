#!/usr/bin/env python3
"""Prints pages through the stand-in browser control and checks the PDFs.

    pdf_check.py <suite_env.sh> <standin_host.exe>

Runs the host program's waiting-print test in the Wine environment (printer
B, A4 landscape, margins of 0.75 inch, a header and a footer), waits for the
new PDF in printer B's folder and checks it with poppler: one A4 page in
landscape, the header inside the top margin and the footer inside the bottom
margin, each across the whole width between the side margins (left part at
the left margin, centre part centred, right part ending at the right
margin), the title and text inside the margins. Then the prompted print with
printer B chosen in the print dialog and two copies: two pages in B's folder.
Exit status 0 when all holds.
"""
import os
import re
import subprocess
import sys
import tempfile
import time

MARGIN_PT = 0.75 * 72
A4_SHORT, A4_LONG = 595, 842
SLACK = 1.0  # points: rounding of device units to PDF coordinates


def env_from_file(env_dir):
    env = dict(os.environ)
    path = os.path.join(env_dir, "env.sh")
    with open(path) as f:
        for line in f:
            m = re.match(r"export (\w+)=(.*)$", line.strip())
            if m:
                # Values are written with printf %q; the folders and names here need no unquoting
                # beyond removing backslash escapes.
                env[m.group(1)] = re.sub(r"\\(.)", r"\1", m.group(2)).strip("'")
    return env


def words(pdf):
    out = subprocess.run(["pdftotext", "-bbox", pdf, "-"], capture_output=True, text=True, check=True).stdout
    found = []
    for m in re.finditer(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>', out):
        found.append((m.group(5), float(m.group(1)), float(m.group(2)), float(m.group(3)), float(m.group(4))))
    return found


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    env_script, host = sys.argv[1], sys.argv[2]
    env_dir = os.environ.get("SUITE_ENV_DIR")
    if not env_dir:
        print("SUITE_ENV_DIR is not set")
        return 1
    env = env_from_file(env_dir)
    env["STANDIN_TEST_PRINTER"] = env["SUITE_PRINTER_B"]
    out_dir = env["SUITE_PDF_DIR_B"]

    def print_case(case):
        """Runs one host test and returns the PDF it left in printer B's folder."""
        before = set(os.listdir(out_dir)) if os.path.isdir(out_dir) else set()
        # Output goes through a file: Wine's background processes may keep a pipe open long after.
        with tempfile.TemporaryFile(mode="w+") as out:
            run = subprocess.run(["bash", env_script, "run", host, case], env=env, stdout=out,
                                 stderr=subprocess.STDOUT, timeout=200)
            out.seek(0)
            sys.stdout.write(out.read())
        if run.returncode != 0:
            print("host program failed with exit code %d" % run.returncode)
            return None
        deadline = time.time() + 60
        while time.time() < deadline:
            new = sorted(n for n in set(os.listdir(out_dir)) - before if n.endswith(".pdf"))
            if new:
                candidate = os.path.join(out_dir, new[-1])
                # cups-pdf writes the file at the end of the job; wait until pdfinfo can read it.
                if subprocess.run(["pdfinfo", candidate], capture_output=True).returncode == 0:
                    print("PDF: %s" % candidate)
                    return candidate
            time.sleep(0.3)
        print("no new PDF in %s within 60 s" % out_dir)
        return None

    pdf = print_case("waiting_print")
    if not pdf:
        return 1
    failures = []

    def check(cond, what):
        print(("ok   " if cond else "FAIL ") + what)
        if not cond:
            failures.append(what)

    info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True, check=True).stdout
    pages = re.search(r"^Pages:\s+(\d+)", info, re.M)
    size = re.search(r"^Page size:\s+([\d.]+) x ([\d.]+) pts", info, re.M)
    rot = re.search(r"^Page rot:\s+(\d+)", info, re.M)
    check(pages is not None and pages.group(1) == "1", "one page")
    w, h = (float(size.group(1)), float(size.group(2))) if size else (0, 0)
    r = int(rot.group(1)) if rot else 0
    landscape = (w > h) != (r in (90, 270))
    check(sorted((round(w), round(h))) == [A4_SHORT, A4_LONG], "A4 paper (%s x %s pt)" % (w, h))
    check(landscape, "landscape (%s x %s pt, rotation %d)" % (w, h, r))

    found = words(pdf)
    by_text = {}
    for t, x0, y0, x1, y1 in found:
        by_text.setdefault(t, (x0, y0, x1, y1))
    page_w, page_h = A4_LONG, A4_SHORT  # pdftotext reports the rotated page's coordinates

    def placed(text):
        b = by_text.get(text)
        check(b is not None, "text %r is on the page" % text)
        return b

    head = placed("StandInHead")
    if head:
        check(head[3] <= MARGIN_PT + SLACK, "header inside the top margin (bottom at %.1f pt)" % head[3])
        check(abs(head[0] - MARGIN_PT) <= SLACK, "header starts at the left margin (x %.1f pt)" % head[0])
    page_no = placed("Page")
    if page_no and head:
        # "Page 1 of 1" follows the header's one &b: the right part, ending at
        # the right margin of the landscape page, as in a browser.
        right_part = [b for t, *b in found if abs(b[1] - head[1]) <= SLACK and b[0] >= page_no[0]]
        end = max(b[2] for b in right_part)
        check(len(right_part) == 4 and abs(end - (page_w - MARGIN_PT)) <= SLACK,
              "page number ends at the right margin of the header line (x %.1f pt)" % end)
    foot = placed("StandInFoot")
    if foot:
        check(foot[1] >= page_h - MARGIN_PT - SLACK, "footer inside the bottom margin (top at %.1f pt)" % foot[1])
        check(abs(foot[0] - MARGIN_PT) <= SLACK, "footer starts at the left margin (x %.1f pt)" % foot[0])
    mid = placed("MidFoot")
    if mid:
        centre = (mid[0] + mid[2]) / 2
        check(abs(centre - page_w / 2) <= 2, "centre footer centred on the page (mid %.1f pt)" % centre)
    right = placed("RightFoot")
    if right:
        check(abs(right[2] - (page_w - MARGIN_PT)) <= SLACK, "right footer ends at the right margin (x %.1f pt)" % right[2])
    # "Report" is in the title and, through &w, on the header line.
    reports = [(x0, y0, x1, y1) for t, x0, y0, x1, y1 in found if t == "Report"]
    on_header = [b for b in reports if head and abs(b[1] - head[1]) <= SLACK]
    titles = [b for b in reports if b not in on_header]
    check(len(on_header) == 1, "the header shows the page title (&w)")
    check(len(titles) == 1, "the title is printed once")
    title = titles[0] if len(titles) == 1 else None
    body = placed("Body")
    for name, b in (("title", title), ("text", body)):
        if b:
            check(b[0] >= MARGIN_PT - SLACK and b[2] <= page_w - MARGIN_PT + SLACK and b[1] >= MARGIN_PT - SLACK
                  and b[3] <= page_h - MARGIN_PT + SLACK, "%s inside the margins" % name)
    # The prompted print: printer B chosen in the dialog against another default, two copies.
    copies_pdf = print_case("chosen_printer")
    check(copies_pdf is not None, "the prompted print came out on the chosen printer")
    if copies_pdf:
        info = subprocess.run(["pdfinfo", copies_pdf], capture_output=True, text=True, check=True).stdout
        pages = re.search(r"^Pages:\s+(\d+)", info, re.M)
        check(pages is not None and pages.group(1) == "2", "two copies give two pages")
        for n in (1, 2):
            text = subprocess.run(["pdftotext", "-f", str(n), "-l", str(n), copies_pdf, "-"], capture_output=True,
                                  text=True, check=True).stdout
            check("Chosen 1/1" in text and "Copy text" in text, "copy %d shows its header and text" % n)

    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    print("all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
