#!/usr/bin/env python3
"""Draws the program's icon, a small table with a blue header row and an
arrow into it, and writes it as PNG (Linux desktop entry, window icon) and
as ICO with PNG images of 16, 32, 48 and 256 pixels (Windows). Standard
library only; the files it writes are kept in src/ui/resources/.

usage: make_icon.py OUTDIR
"""
import os
import struct
import sys
import zlib

BLUE = (33, 99, 170, 255)
LIGHT = (255, 255, 255, 255)
LINE = (120, 140, 165, 255)
ORANGE = (240, 140, 30, 255)
CLEAR = (0, 0, 0, 0)


def draw(size):
    s = size / 256.0
    px = [[CLEAR] * size for _ in range(size)]

    def rect(x0, y0, x1, y1, colour):
        for y in range(max(0, int(y0 * s)), min(size, int(round(y1 * s)))):
            row = px[y]
            for x in range(max(0, int(x0 * s)), min(size, int(round(x1 * s)))):
                row[x] = colour

    rect(16, 32, 240, 232, LINE)          # frame
    rect(24, 40, 232, 224, LIGHT)         # sheet
    rect(24, 40, 232, 88, BLUE)           # header row
    for y in (128, 176):                  # row lines
        rect(24, y, 232, y + max(4, 1 / s), LINE)
    for x in (92, 160):                   # column lines
        rect(x, 40, x + max(4, 1 / s), 224, LINE)
    # an arrow pointing right into the sheet: the list is converted
    rect(56, 140, 168, 164, ORANGE)
    for i in range(0, 48):
        rect(168 + i, 104 + i, 170 + i, 200 - i, ORANGE)
    return px


def png(px):
    size = len(px)
    raw = b"".join(b"\x00" + b"".join(struct.pack("4B", *c) for c in row) for row in px)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def ico(images):
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = b""
    data = b""
    for size, blob in images:
        dim = 0 if size >= 256 else size
        entries += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(blob), offset + len(data))
        data += blob
    return out + entries + data


def main():
    outdir = sys.argv[1]
    images = [(n, png(draw(n))) for n in (16, 32, 48, 256)]
    with open(os.path.join(outdir, "tabulonconverter.png"), "wb") as f:
        f.write(images[-1][1])
    with open(os.path.join(outdir, "tabulonconverter.ico"), "wb") as f:
        f.write(ico(images))


if __name__ == "__main__":
    main()
