#!/usr/bin/env python3
"""Writes a tray lamp icon as an SVG of SIZE x SIZE pixels: a square with cut
corners in one colour, a dark frame, and a letter on it, dark on light
colours and white on dark ones.

The lamp is designed on a grid of 16 units and drawn at the pixel size
asked: every corner of its shapes lands on a whole pixel, so that the frame
and the letter's upright and level edges stay sharp at every size and only
its slopes are smoothed.

Usage: make_lamp.py GLYPH RRGGBB SIZE OUTPUT.svg   (GLYPH: caps or num)
"""
import sys

DESIGN = 16

# The letters on an 8 x 10 unit box, its top left at (4, 3) of the grid:
# outlines of (x, y) corners, filled with the even-odd rule (a hole is an
# outline inside another).
GLYPHS = {
    "caps": [
        [(0, 10), (0, 4), (3, 0), (5, 0), (8, 4), (8, 10), (6, 10), (6, 7), (2, 7), (2, 10)],
        [(2, 6), (6, 6), (6, 4), (4, 4 / 3), (2, 4)],
    ],
    "num": [
        [(3, 0), (5, 0), (5, 9), (7, 9), (7, 10), (1, 10), (1, 9), (3, 9), (3, 2.4), (1, 3.6), (1, 2.2)],
    ],
}
GLYPH_LEFT, GLYPH_TOP = 4, 3
FRAME = "#404040"


def svg(glyph, fill, size):
    def px(units):
        return int(units * size / DESIGN + 0.5)

    light = 0.299 * fill[0] + 0.587 * fill[1] + 0.114 * fill[2] > 110
    ink = "#202020" if light else "#FFFFFF"
    f = max(1, px(1))  # the frame's width, also the corners' cut
    frame = [(f, 0), (size - f, 0), (size, f), (size, size - f), (size - f, size), (f, size), (0, size - f), (0, f)]
    outlines = [[(px(GLYPH_LEFT + x), px(GLYPH_TOP + y)) for x, y in outline] for outline in GLYPHS[glyph]]

    def path(points):
        return "M" + " L".join(f"{x},{y}" for x, y in points) + " Z"

    return (
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" viewBox="0 0 {size} {size}">\n'
        f'<path d="{path(frame)}" fill="{FRAME}"/>\n'
        f'<rect x="{f}" y="{f}" width="{size - 2 * f}" height="{size - 2 * f}" fill="#{bytes(fill).hex()}"/>\n'
        f'<path d="{" ".join(path(o) for o in outlines)}" fill="{ink}" fill-rule="evenodd"/>\n'
        "</svg>\n"
    )


def main():
    if len(sys.argv) != 5 or sys.argv[1] not in GLYPHS or len(sys.argv[2]) != 6 or not sys.argv[3].isdigit():
        sys.exit(__doc__)
    fill = tuple(bytes.fromhex(sys.argv[2]))
    with open(sys.argv[4], "w", encoding="ascii") as f:
        f.write(svg(sys.argv[1], fill, int(sys.argv[3])))


if __name__ == "__main__":
    main()
