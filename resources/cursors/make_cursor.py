#!/usr/bin/env python3
"""Writes a 32 x 32 two-colour Windows cursor (.cur) from a text picture.

The picture has one line per row from the top: '#' black, 'o' white, any
other character transparent; lines starting with "# " are comments. The
hot spot is the top left pixel unless HOTX HOTY are given.

Usage: make_cursor.py PICTURE.txt OUTPUT.cur [HOTX HOTY]
"""
import struct
import sys

SIZE = 32


def read_picture(path):
    with open(path, encoding="ascii") as f:
        rows = [line.rstrip("\n") for line in f if not line.startswith("# ")]
    if len(rows) > SIZE or any(len(row) > SIZE for row in rows):
        sys.exit(f"{path}: the picture is larger than {SIZE} x {SIZE}")
    return rows + [""] * (SIZE - len(rows))


def mask_rows(rows, pixel_bit):
    """The rows of one 1-bit mask, bottom row first, 4 bytes each."""
    data = bytearray()
    for row in reversed(rows):
        bits = 0
        for x in range(SIZE):
            ch = row[x] if x < len(row) else "."
            bits = (bits << 1) | pixel_bit(ch)
        data += bits.to_bytes(SIZE // 8, "big")
    return bytes(data)


def cursor_bytes(rows, hot_x=0, hot_y=0):
    # XOR mask: 1 for white; AND mask: 1 where the screen shows through.
    xor = mask_rows(rows, lambda ch: 1 if ch == "o" else 0)
    and_ = mask_rows(rows, lambda ch: 0 if ch in "#o" else 1)
    palette = bytes([0, 0, 0, 0, 255, 255, 255, 0])
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 1, 0, len(xor) + len(and_), 0, 0, 2, 0)
    image = header + palette + xor + and_
    directory = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 2, 0, hot_x, hot_y, len(image), 6 + 16)
    return directory + entry + image


def main():
    if len(sys.argv) not in (3, 5):
        sys.exit(__doc__)
    data = cursor_bytes(read_picture(sys.argv[1]), *map(int, sys.argv[3:5]))
    with open(sys.argv[2], "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
