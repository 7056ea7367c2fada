#!/usr/bin/env python3
"""Draws Pictora's application icon (icon 128): one 64x64 picture of 256 colours.

The picture is a photo card (sky, sun, hills) on a rounded blue tile, with a round orange stamp
carrying a "P" laid over its lower right corner, the way the tool lays its overlay on a picture.
It is drawn with 4x4 supersampling, reduced to a 256-entry palette by median cut (entry 0 is kept
for the transparent corners), and written as

  data/pictora.ico   one 64x64 8-bit palette image (BMP inside, with its AND mask)
  data/pictora.png   the same pixels as a palette PNG (entry 0 transparent), embedded in the program
  data/pictora.svg   the same scene as a vector drawing: the desktop's scalable icon, and the
                     source of the installed icons of every size (rendered by the build)

Only the standard library is used, and the output is the same byte for byte at every run, so the
committed files can be checked by running the script again:

  python3 scripts/make_icon.py [output folder, default: data]
"""

import math
import os
import struct
import sys
import zlib

SIZE = 64
SUPERSAMPLE = 4
COLOURS = 256


# ---------------------------------------------------------------------------------------------
# Shapes: each returns True when the point (x, y), in icon pixels, lies inside.

def in_rounded_rect(x, y, left, top, right, bottom, radius):
    if x < left or x > right or y < top or y > bottom:
        return False
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


def in_circle(x, y, cx, cy, r):
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def hill(x, base, height, centre, width):
    """Height of a smooth hill profile at x (a raised cosine)."""
    d = (x - centre) / width
    if abs(d) >= 1:
        return base
    return base - height * (0.5 + 0.5 * math.cos(math.pi * d))


def in_letter_p(x, y, left, top, stem, bowl_r, height):
    """A sans-serif "P": a stem of width `stem` and a bowl (a ring) on its upper part."""
    if left <= x <= left + stem and top <= y <= top + height:
        return True
    cx = left + stem * 0.5 + bowl_r * 0.55
    cy = top + bowl_r
    d = math.hypot(x - cx, y - cy)
    if bowl_r - stem <= d <= bowl_r and x >= left + stem * 0.5:
        return True
    # The straight parts joining the ring to the stem, top and bottom of the bowl.
    if left <= x <= cx and (top <= y <= top + stem or top + 2 * bowl_r - stem <= y <= top + 2 * bowl_r):
        return True
    return False


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


# ---------------------------------------------------------------------------------------------
# The scene, sampled at one point. Returns (r, g, b, covered).

TILE_TOP = (46, 116, 196)
TILE_BOTTOM = (18, 52, 112)
CARD = (250, 250, 246)
SKY_TOP = (112, 180, 238)
SKY_BOTTOM = (196, 228, 250)
SUN = (255, 204, 56)
HILL_BACK = (96, 170, 96)
HILL_FRONT = (52, 128, 62)
STAMP = (238, 108, 36)
STAMP_RIM = (255, 255, 255)


def sample(x, y):
    if not in_rounded_rect(x, y, 0.5, 0.5, 63.5, 63.5, 11):
        return (0, 0, 0, False)
    colour = mix(TILE_TOP, TILE_BOTTOM, y / SIZE)

    # The photo card with its picture.
    if in_rounded_rect(x, y, 8, 10, 52, 50, 2.5):
        colour = CARD
        if 11 <= x <= 49 and 13 <= y <= 41:
            colour = mix(SKY_TOP, SKY_BOTTOM, (y - 13) / 28)
            if in_circle(x, y, 40, 21, 4.5):
                colour = SUN
            if y >= hill(x, 41, 15, 20, 14):
                colour = HILL_BACK
            if y >= hill(x, 41, 10, 40, 16):
                colour = HILL_FRONT

    # The stamp laid over the card's corner: translucent, as the overlay is.
    cx, cy, r = 45, 45, 14
    if in_circle(x, y, cx, cy, r):
        if in_circle(x, y, cx, cy, r - 2):
            inside = STAMP
            if in_letter_p(x, y, cx - 5.5, cy - 8, 3.4, 4.6, 16):
                inside = STAMP_RIM
            colour = mix(colour, inside, 0.88)
        else:
            colour = mix(colour, STAMP_RIM, 0.92)
    return (colour[0], colour[1], colour[2], True)


def render():
    """The icon as rows of (r, g, b, a) with a in 0..255, supersampled."""
    pixels = []
    n = SUPERSAMPLE
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            r = g = b = 0.0
            covered = 0
            for sy in range(n):
                for sx in range(n):
                    cr, cg, cb, inside = sample(px + (sx + 0.5) / n, py + (sy + 0.5) / n)
                    if inside:
                        r += cr
                        g += cg
                        b += cb
                        covered += 1
            if covered:
                row.append((round(r / covered), round(g / covered), round(b / covered),
                            round(255 * covered / (n * n))))
            else:
                row.append((0, 0, 0, 0))
        pixels.append(row)
    return pixels


# ---------------------------------------------------------------------------------------------
# Palette reduction: median cut over the opaque pixels' colours.

def median_cut(colours, count):
    """Splits the weighted colour list into at most `count` boxes; returns their mean colours."""
    boxes = [list(colours.items())]
    while len(boxes) < count:
        # Split the box with the widest channel range (ties: the first such box).
        best, best_range, best_channel = -1, 0, 0
        for i, box in enumerate(boxes):
            if len(box) < 2:
                continue
            for ch in range(3):
                values = [c[ch] for c, _ in box]
                spread = max(values) - min(values)
                if spread > best_range:
                    best, best_range, best_channel = i, spread, ch
        if best < 0:
            break
        box = sorted(boxes[best], key=lambda item: (item[0][best_channel], item[0]))
        total = sum(w for _, w in box)
        running, cut = 0, 1
        for j, (_, w) in enumerate(box):
            running += w
            if running * 2 >= total:
                cut = min(max(j + 1, 1), len(box) - 1)
                break
        boxes[best:best + 1] = [box[:cut], box[cut:]]
    palette = []
    for box in boxes:
        total = sum(w for _, w in box)
        palette.append(tuple(round(sum(c[ch] * w for c, w in box) / total) for ch in range(3)))
    return palette


def quantise(pixels):
    """Returns (palette of 256 (r, g, b), rows of indexes); index 0 is the transparent entry."""
    colours = {}
    for row in pixels:
        for r, g, b, a in row:
            if a >= 128:
                colours[(r, g, b)] = colours.get((r, g, b), 0) + 1
    palette = [(0, 0, 0)] + median_cut(colours, COLOURS - 1)
    palette += [(0, 0, 0)] * (COLOURS - len(palette))
    cache = {}

    def nearest(c):
        if c not in cache:
            cache[c] = min(range(1, COLOURS), key=lambda i: sum((palette[i][k] - c[k]) ** 2 for k in range(3)))
        return cache[c]

    indexes = [[nearest((r, g, b)) if a >= 128 else 0 for r, g, b, a in row] for row in pixels]
    return palette, indexes


# ---------------------------------------------------------------------------------------------
# Writers.

def png_bytes(palette, indexes):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(row) for row in indexes)
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 3, 0, 0, 0))
            + chunk(b"PLTE", b"".join(bytes(c) for c in palette))
            + chunk(b"tRNS", b"\x00")
            + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def ico_bytes(palette, indexes):
    # The image inside an icon is a bottom-up BMP without file header, with height doubled for
    # the AND mask that follows the colour pixels (1 = transparent, rows padded to 32 bits).
    xor_rows = b"".join(bytes(indexes[y]) for y in range(SIZE - 1, -1, -1))
    mask_row_bytes = ((SIZE + 31) // 32) * 4
    and_rows = b""
    for y in range(SIZE - 1, -1, -1):
        bits = bytearray(mask_row_bytes)
        for x in range(SIZE):
            if indexes[y][x] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        and_rows += bytes(bits)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 8, 0,
                         len(xor_rows) + len(and_rows), 0, 0, COLOURS, 0)
    table = b"".join(struct.pack("<BBBB", c[2], c[1], c[0], 0) for c in palette)
    image = header + table + xor_rows + and_rows
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 8, len(image), 6 + 16)
    return directory + entry + image


def svg_text():
    """The scene as SVG, in the same 64-unit coordinates and colours as `sample`."""
    def rgb(c):
        return "#%02x%02x%02x" % tuple(round(v) for v in c)

    def hill_points(base, height, centre, width):
        xs = [11 + i * 0.5 for i in range(77)]
        top = " ".join("%g,%.3f" % (x, hill(x, base, height, centre, width)) for x in xs)
        return top + " 49,41 11,41"

    left, top, stem, bowl_r, height = 45 - 5.5, 45 - 8, 3.4, 4.6, 16
    bowl_cx = left + stem * 0.5 + bowl_r * 0.55
    bowl_cy = top + bowl_r
    ring = ("M%.3f,%.3f a%g,%g 0 1,0 0,%g a%g,%g 0 1,0 0,-%g Z "
            "M%.3f,%.3f a%g,%g 0 1,0 0,%g a%g,%g 0 1,0 0,-%g Z") % (
        bowl_cx, bowl_cy - bowl_r, bowl_r, bowl_r, 2 * bowl_r, bowl_r, bowl_r, 2 * bowl_r,
        bowl_cx, bowl_cy - (bowl_r - stem), bowl_r - stem, bowl_r - stem, 2 * (bowl_r - stem),
        bowl_r - stem, bowl_r - stem, 2 * (bowl_r - stem))
    lines = [
        '<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">',
        "  <defs>",
        '    <linearGradient id="tile" x1="0" y1="0" x2="0" y2="64" gradientUnits="userSpaceOnUse">'
        '<stop offset="0" stop-color="%s"/><stop offset="1" stop-color="%s"/></linearGradient>' % (rgb(TILE_TOP), rgb(TILE_BOTTOM)),
        '    <linearGradient id="sky" x1="0" y1="13" x2="0" y2="41" gradientUnits="userSpaceOnUse">'
        '<stop offset="0" stop-color="%s"/><stop offset="1" stop-color="%s"/></linearGradient>' % (rgb(SKY_TOP), rgb(SKY_BOTTOM)),
        '    <clipPath id="bowl"><rect x="%g" y="0" width="64" height="64"/></clipPath>' % (left + stem * 0.5),
        "  </defs>",
        '  <rect x="0.5" y="0.5" width="63" height="63" rx="11" fill="url(#tile)"/>',
        '  <rect x="8" y="10" width="44" height="40" rx="2.5" fill="%s"/>' % rgb(CARD),
        '  <rect x="11" y="13" width="38" height="28" fill="url(#sky)"/>',
        '  <circle cx="40" cy="21" r="4.5" fill="%s"/>' % rgb(SUN),
        '  <polygon points="%s" fill="%s"/>' % (hill_points(41, 15, 20, 14), rgb(HILL_BACK)),
        '  <polygon points="%s" fill="%s"/>' % (hill_points(41, 10, 40, 16), rgb(HILL_FRONT)),
        # The stamp's rim, then its face with the letter, each blended once as the overlay is.
        '  <path d="M45,31 a14,14 0 1,0 0,28 a14,14 0 1,0 0,-28 Z M45,33 a12,12 0 1,0 0,24 '
        'a12,12 0 1,0 0,-24 Z" fill-rule="evenodd" fill="%s" opacity="0.92"/>' % rgb(STAMP_RIM),
        '  <g opacity="0.88">',
        '    <circle cx="45" cy="45" r="12" fill="%s"/>' % rgb(STAMP),
        '    <g fill="%s">' % rgb(STAMP_RIM),
        '      <rect x="%g" y="%g" width="%g" height="%g"/>' % (left, top, stem, height),
        '      <path d="%s" fill-rule="evenodd" clip-path="url(#bowl)"/>' % ring,
        '      <rect x="%g" y="%g" width="%.3f" height="%g"/>' % (left, top, bowl_cx - left, stem),
        '      <rect x="%g" y="%g" width="%.3f" height="%g"/>' % (left, top + 2 * bowl_r - stem, bowl_cx - left, stem),
        "    </g>",
        "  </g>",
        "</svg>",
    ]
    return "\n".join(lines) + "\n"


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data")
    os.makedirs(out, exist_ok=True)
    palette, indexes = quantise(render())
    with open(os.path.join(out, "pictora.png"), "wb") as f:
        f.write(png_bytes(palette, indexes))
    with open(os.path.join(out, "pictora.ico"), "wb") as f:
        f.write(ico_bytes(palette, indexes))
    with open(os.path.join(out, "pictora.svg"), "w", encoding="ascii", newline="\n") as f:
        f.write(svg_text())


if __name__ == "__main__":
    main()
