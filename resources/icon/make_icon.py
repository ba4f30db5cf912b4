#!/usr/bin/env python3
"""Packs square 8-bit RGB or RGBA PNG pictures into one Windows icon file: a picture of
256 pixels as a PNG entry, smaller ones as 32-bit bitmaps with their mask,
the form every reader of icons knows.

Usage: make_icon.py OUTPUT.ico PICTURE.png...
"""
import struct
import sys
import zlib


def read_png(data):
    """Width, height and rows of RGBA bytes of an 8-bit RGB or RGBA PNG."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit("make_icon.py: not a PNG picture")
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                raise SystemExit("make_icon.py: only 8-bit RGB or RGBA pictures without interlacing")
            step = 4 if colour == 6 else 3
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw, stride, rows = zlib.decompress(idat), width * step, []
    previous = bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - step] if x >= step else 0
            up, up_left = previous[x], previous[x - step] if x >= step else 0
            if kind == 1:
                line[x] = (line[x] + left) & 255
            elif kind == 2:
                line[x] = (line[x] + up) & 255
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - up_left
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - up_left)
                line[x] = (line[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else up_left)) & 255
        previous = line
        if step == 3:
            line = b"".join(line[x:x + 3] + b"\xff" for x in range(0, stride, 3))
        rows.append(bytes(line))
    return width, height, rows


def bitmap_entry(width, height, rows):
    """The picture as an icon's bitmap: the header, BGRA rows bottom up, and
    an empty mask (the alpha channel decides)."""
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(bytes(row[x + c] for x in range(0, width * 4, 4) for c in (2, 1, 0, 3)) for row in reversed(rows))
    mask = bytes(((width + 31) // 32) * 4 * height)
    return header + pixels + mask


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    entries = []
    for path in sys.argv[2:]:
        with open(path, "rb") as f:
            data = f.read()
        width, height, rows = read_png(data)
        entries.append((width, height, data if width >= 256 else bitmap_entry(width, height, rows)))
    header = struct.pack("<HHH", 0, 1, len(entries))
    offset = len(header) + 16 * len(entries)
    directory = b""
    for width, height, body in entries:
        # A side of 256 is written as 0.
        directory += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(body), offset)
        offset += len(body)
    with open(sys.argv[1], "wb") as f:
        f.write(header + directory + b"".join(body for _, _, body in entries))


main()
