#!/usr/bin/env python3
"""Draws the icon of backup archives (".zrn" files) and writes it as resources/ico1.ico.

Usage: make_archive_icon.py [OUTPUT_FILE]

The picture is a document sheet with a folded corner in the program's blue, a few
white lines of text and the program's yellow dot as a seal: the archive is the whole
register in one file. Each size is drawn anew from the same shapes (not scaled down
from the largest), with 4 x 4 samples per pixel for smooth edges, and stored as a PNG
inside the ICO, which every current Windows and desktop reads. Only the standard
library is used and nothing depends on time or machine, so the bytes are the same on
every run.
"""
import os
import struct
import sys
import zlib

SIZES = (16, 32, 48, 64, 128)
SAMPLES = 4

TOP, BOTTOM = (0x3A, 0x72, 0xD8), (0x18, 0x3C, 0x90)   # the program's blue, lit from above
EDGE = (0x10, 0x2A, 0x66)
FOLD = (0xA9, 0xC4, 0xF0)
LINE = (0xFF, 0xFF, 0xFF)
SEAL, SEAL_RIM = (0xF6, 0xC3, 0x1C), (0xFF, 0xFF, 0xFF)

# The sheet: a polygon in unit coordinates (x right, y down), top-right corner cut.
LEFT, RIGHT, TOPY, BOTY, CUT = 0.16, 0.80, 0.05, 0.95, 0.20
SHEET = [(LEFT, TOPY), (RIGHT - CUT, TOPY), (RIGHT, TOPY + CUT), (RIGHT, BOTY), (LEFT, BOTY)]
FOLD_TRI = [(RIGHT - CUT, TOPY), (RIGHT - CUT, TOPY + CUT), (RIGHT, TOPY + CUT)]
TEXT_LINES = [(0.27, 0.36, 0.60), (0.27, 0.48, 0.69), (0.27, 0.60, 0.69), (0.27, 0.72, 0.52)]
LINE_HALF = 0.035
SEAL_AT, SEAL_R, RIM = (0.74, 0.80), 0.15, 0.035


def inside(poly, x, y):
    """Even-odd rule."""
    hit = False
    for (x1, y1), (x2, y2) in zip(poly, poly[1:] + poly[:1]):
        if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
            hit = not hit
    return hit


def colour_at(x, y):
    """RGBA of one sample point; later shapes lie on top of earlier ones."""
    dx, dy = x - SEAL_AT[0], y - SEAL_AT[1]
    d2 = dx * dx + dy * dy
    if d2 <= SEAL_R * SEAL_R:
        return SEAL + (255,) if d2 <= (SEAL_R - RIM) ** 2 else SEAL_RIM + (255,)
    if inside(FOLD_TRI, x, y):
        return FOLD + (255,)
    if not inside(SHEET, x, y):
        return (0, 0, 0, 0)
    edge = 0.025
    if (x < LEFT + edge or x > RIGHT - edge or y < TOPY + edge or y > BOTY - edge
            or (x - (RIGHT - CUT)) - (y - TOPY) > -edge * 1.41):
        return EDGE + (255,)
    for x0, yc, x1 in TEXT_LINES:
        if x0 <= x <= x1 and abs(y - yc) <= LINE_HALF:
            return LINE + (255,)
    t = (y - TOPY) / (BOTY - TOPY)
    return tuple(round(a + (b - a) * t) for a, b in zip(TOP, BOTTOM)) + (255,)


def render(size):
    """Premultiplied averaging of the samples, so edges blend into transparency."""
    rows = []
    n = SAMPLES * SAMPLES
    for py in range(size):
        row = bytearray([0])  # PNG filter type: none
        for px in range(size):
            r = g = b = a = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    cr, cg, cb, ca = colour_at((px + (sx + 0.5) / SAMPLES) / size,
                                               (py + (sy + 0.5) / SAMPLES) / size)
                    r, g, b, a = r + cr * ca, g + cg * ca, b + cb * ca, a + ca
            if a:
                row += bytes((round(r / a), round(g / a), round(b / a), round(a / n)))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return png(size, b"".join(rows))


def png(size, raw):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def ico(images):
    """ICONDIR, one 16-byte entry per image, then the PNGs in the same order."""
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(data for _, data in images)


def main():
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "resources", "ico1.ico")
    data = ico([(size, render(size)) for size in SIZES])
    with open(target, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
