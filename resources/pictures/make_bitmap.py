#!/usr/bin/env python3
"""Writes a 16-colour or monochrome Windows bitmap (.bmp) from a text picture.

The picture has one line per row from the top; lines starting with "# "
are comments. A line "= C RRGGBB" names the colour of character C; every
other character of a row must be named. Two colours give a 1-bit bitmap,
up to sixteen a 4-bit one, the colours in the order they are named.

Usage: make_bitmap.py PICTURE.txt OUTPUT.bmp
"""
import struct
import sys


def read_picture(path):
    colours, rows = {}, []
    with open(path, encoding="ascii") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("# "):
                continue
            if line.startswith("= "):
                _, char, rgb = line.split()
                colours[char] = (len(colours), int(rgb, 16))
            else:
                rows.append(line)
    width = len(rows[0]) if rows else 0
    if not rows or any(len(row) != width for row in rows):
        sys.exit(f"{path}: the rows must be non-empty and equally long")
    unnamed = {ch for row in rows for ch in row} - colours.keys()
    if unnamed or len(colours) > 16:
        sys.exit(f"{path}: unnamed characters {sorted(unnamed)} or more than 16 colours")
    return colours, rows


def bitmap_bytes(colours, rows):
    bits = 1 if len(colours) <= 2 else 4
    width, height = len(rows[0]), len(rows)
    stride = (width * bits + 31) // 32 * 4
    pixels = bytearray()
    for row in reversed(rows):
        value = 0
        for ch in row:
            value = (value << bits) | colours[ch][0]
        value <<= stride * 8 - width * bits
        pixels += value.to_bytes(stride, "big")
    table = bytearray(4 << bits)
    for index, rgb in colours.values():
        table[4 * index:4 * index + 3] = bytes([rgb & 0xFF, rgb >> 8 & 0xFF, rgb >> 16])
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(pixels), 0, 0, 1 << bits, 0)
    offset = 14 + len(info) + len(table)
    return struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset) + info + table + pixels


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with open(sys.argv[2], "wb") as f:
        f.write(bitmap_bytes(*read_picture(sys.argv[1])))


if __name__ == "__main__":
    main()
