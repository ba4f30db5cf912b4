#!/usr/bin/env python3
"""Writes a 16 x 16 tray lamp icon as a PNG: a rounded square in one colour
with a dark frame and a letter on it, dark on light colours and white on
dark ones.

Usage: make_lamp.py GLYPH RRGGBB OUTPUT.png   (GLYPH: caps or num)
"""
import struct
import sys
import zlib

SIZE = 16

# 8 x 10 pictures, '#' the letter's pixels.
GLYPHS = {
    "caps": [
        "...##...",
        "..####..",
        ".##..##.",
        ".##..##.",
        "##....##",
        "##....##",
        "########",
        "##....##",
        "##....##",
        "##....##",
    ],
    "num": [
        "...##...",
        "..###...",
        ".####...",
        "...##...",
        "...##...",
        "...##...",
        "...##...",
        "...##...",
        "...##...",
        ".######.",
    ],
}
FRAME = (0x40, 0x40, 0x40)


def pixels(glyph, fill):
    light = 0.299 * fill[0] + 0.587 * fill[1] + 0.114 * fill[2] > 110
    ink = (0x20, 0x20, 0x20) if light else (0xFF, 0xFF, 0xFF)
    picture = GLYPHS[glyph]
    top = (SIZE - len(picture)) // 2
    left = (SIZE - len(picture[0])) // 2
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            corner = (x in (0, SIZE - 1)) and (y in (0, SIZE - 1))
            if corner:
                row.append((0, 0, 0, 0))
            elif x in (0, SIZE - 1) or y in (0, SIZE - 1):
                row.append(FRAME + (0xFF,))
            else:
                gy, gx = y - top, x - left
                on = 0 <= gy < len(picture) and 0 <= gx < len(picture[0]) and picture[gy][gx] == "#"
                row.append((ink if on else fill) + (0xFF,))
        rows.append(row)
    return rows


def png_bytes(rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\0" + bytes(channel for pixel in row for channel in pixel) for row in rows)
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in GLYPHS or len(sys.argv[2]) != 6:
        sys.exit(__doc__)
    fill = tuple(bytes.fromhex(sys.argv[2]))
    with open(sys.argv[3], "wb") as f:
        f.write(png_bytes(pixels(sys.argv[1], fill)))


if __name__ == "__main__":
    main()
