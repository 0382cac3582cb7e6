#!/usr/bin/env python3
"""Draws Glimmo's icon: a 32 x 32 printer with a framed window on its sheet,
written as a 4-bit .ico (the classic colours). Run once; the .ico is kept."""
import struct
import sys

W = H = 32
# 16 classic colours as (b, g, r, 0)
PAL = [(0, 0, 0), (0, 0, 128), (0, 128, 0), (0, 128, 128), (128, 0, 0), (128, 0, 128),
       (128, 128, 0), (192, 192, 192), (128, 128, 128), (0, 0, 255), (0, 255, 0),
       (0, 255, 255), (255, 0, 0), (255, 0, 255), (255, 255, 0), (255, 255, 255)]
BLACK, GREY, SILVER, WHITE, BLUE, YELLOW = 0, 8, 7, 15, 12, 11

px = [[None] * W for _ in range(H)]  # None = transparent


def box(x0, y0, x1, y1, c):
    for y in range(y0, y1):
        for x in range(x0, x1):
            px[y][x] = c


box(8, 2, 24, 14, WHITE)          # the sheet
box(10, 4, 22, 6, BLUE)           # the window's title bar on it
box(10, 6, 22, 12, YELLOW)        # its client area
for x in range(10, 22):
    px[12][x] = BLACK
box(2, 13, 30, 26, SILVER)        # the printer's body
box(2, 13, 30, 14, BLACK)
box(2, 25, 30, 26, BLACK)
for y in range(13, 26):
    px[y][2] = BLACK
    px[y][29] = BLACK
box(6, 18, 26, 20, GREY)          # the paper slot
box(24, 15, 27, 17, 10)           # the power light
box(8, 20, 24, 30, WHITE)         # the printed sheet coming out
for x in range(10, 22, 2):
    px[23][x] = BLACK
    px[26][x] = BLACK

xor = bytearray()
for y in reversed(range(H)):
    row = bytearray()
    for x in range(0, W, 2):
        a = px[y][x] or 0
        b = px[y][x + 1] or 0
        row.append((a << 4) | b)
    xor += row
andm = bytearray()
for y in reversed(range(H)):
    bits = 0
    for x in range(W):
        bits = (bits << 1) | (1 if px[y][x] is None else 0)
    andm += struct.pack(">I", bits)
header = struct.pack("<IiiHHIIiiII", 40, W, H * 2, 1, 4, 0, len(xor) + len(andm), 0, 0, 16, 0)
palette = b"".join(struct.pack("BBBB", b, g, r, 0) for (b, g, r) in PAL)
image = header + palette + bytes(xor) + bytes(andm)
ico = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", W, H, 16, 0, 1, 4, len(image), 22) + image
with open(sys.argv[1] if len(sys.argv) > 1 else "glimmo.ico", "wb") as f:
    f.write(ico)
