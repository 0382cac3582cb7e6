#!/usr/bin/env python3
"""Checks a page that Glimmo printed against what the host test expects.

The expectation file (written by glimmo_host_test.exe) gives the PDF, the
printer's metrics, the snapshot's size, the layout rectangle in printer pixels
relative to the printable area, where the client area lies in the snapshot,
and the colour blocks in client coordinates. The PDF is rasterised with
pdftoppm; the page must show nothing outside the layout rectangle, the blocks
in their colours and places inside it, and a frame above the client area
exactly when the whole window was captured.
"""
import os
import shutil
import subprocess
import sys
import tempfile

RES = 100  # raster pixels per inch


def read_expectation(path):
    exp = {"block": []}
    with open(path) as f:
        for line in f:
            parts = line.split()
            if not parts:
                continue
            key, rest = parts[0], parts[1:]
            if key == "pdf":
                exp["pdf"] = " ".join(rest)
            elif key == "block":
                exp["block"].append([int(v) for v in rest])
            elif key == "none":
                exp["none"] = True
            else:
                exp[key] = [int(v) for v in rest]
    return exp


def unix_path(win):
    if len(win) > 2 and win[1] == ":" and win[0] in "zZ":
        return win[2:].replace("\\", "/")
    return win


def raster(pdf):
    out = tempfile.mkdtemp(prefix="glimmo_page_")
    base = os.path.join(out, "page")
    subprocess.run(["pdftoppm", "-r", str(RES), "-f", "1", "-l", "1", pdf, base], check=True)
    name = [n for n in os.listdir(out) if n.endswith(".ppm")][0]
    with open(os.path.join(out, name), "rb") as f:
        data = f.read()
    shutil.rmtree(out, ignore_errors=True)
    # P6 header: magic, width, height, maxval, then RGB bytes.
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos) + 1
            continue
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    pos += 1
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[pos:]


def pages(pdf):
    out = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True, check=True).stdout
    for line in out.splitlines():
        if line.startswith("Pages:"):
            return int(line.split()[1])
    return 0


def main():
    exp = read_expectation(sys.argv[1])
    if exp.get("none"):
        print("no page expected, none checked")
        return 0
    pdf = unix_path(exp["pdf"])
    failures = []
    n = pages(pdf)
    if n != 1:
        failures.append("the document has %d pages, not 1" % n)
    H, V, LX, LY, OX, OY, PW, PH = exp["page"]
    sw, sh = exp["snapshot"]
    left, top, right, bottom = exp["layout"]
    cx, cy = exp["client"]
    width, height, px = raster(pdf)

    def at(x, y):
        i = (y * width + x) * 3
        return px[i], px[i + 1], px[i + 2]

    # Printer pixels (relative to the printable area) to raster pixels.
    def to_raster(x, y):
        return int(round((OX + x) * RES / LX)), int(round((OY + y) * RES / LY))

    # Where the layout rectangle shows on the sheet, clipped to the printable area.
    rl, rt = to_raster(max(left, 0), max(top, 0))
    rr, rb = to_raster(min(right, H), min(bottom, V))

    # Nothing printed outside it (2 raster pixels of slack for rounding).
    ink = [(x, y) for y in range(0, height, 2) for x in range(0, width, 2)
           if sum(at(x, y)) < 3 * 235]
    if not ink:
        failures.append("the page is blank")
    else:
        xs = [p[0] for p in ink]
        ys = [p[1] for p in ink]
        box = (min(xs), min(ys), max(xs), max(ys))
        want = (rl, rt, rr - 1, rb - 1)
        for got, exp_v, name in zip(box, want, ("left", "top", "right", "bottom")):
            if abs(got - exp_v) > 3:
                failures.append("printed area %s edge at %d, layout gives %d" % (name, got, exp_v))

    # Snapshot pixels to printer pixels, as the stretch onto the layout does.
    sx = (right - left) / sw
    sy = (bottom - top) / sh

    def snap_to_raster(x, y):
        return to_raster(left + x * sx, top + y * sy)

    for bx0, by0, bx1, by1, r, g, b in exp["block"]:
        mx, my = snap_to_raster(cx + (bx0 + bx1) / 2, cy + (by0 + by1) / 2)
        got = at(mx, my)
        if any(abs(a - e) > 60 for a, e in zip(got, (r, g, b))):
            failures.append("block %s at (%d, %d) shows %s" % ((r, g, b), mx, my, got))

    # The top-left block reaches the snapshot's corner only without the frame.
    ix, iy = snap_to_raster(cx + 3, cy + 3)
    corner = at(ix, iy)
    if any(abs(a - e) > 60 for a, e in zip(corner, (255, 0, 0))):
        failures.append("the client area's corner shows %s, not red" % (corner,))
    fx, fy = snap_to_raster(max(cx - 3, 0), max(cy - 3, 0))
    frame_pixel = at(fx, fy)
    frame_shown = (cx > 0 or cy > 0) and any(abs(a - e) > 60 for a, e in zip(frame_pixel, (255, 0, 0)))
    if exp["frame"][0] and not frame_shown:
        failures.append("no frame outside the client area (pixel %s)" % (frame_pixel,))
    if not exp["frame"][0] and (cx != 0 or cy != 0):
        failures.append("client area at (%d, %d) of the snapshot, the frame is in it" % (cx, cy))

    for f in failures:
        print("FAIL:", f)
    print("page checked: layout %s on %dx%d at %dx%d dpi, %d failures" % (
        exp["layout"], H, V, LX, LY, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
