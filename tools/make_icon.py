#!/usr/bin/env python3
"""Draws the program's icon (two sheets and a copy arrow) and writes app/res/quorcopy.ico.

The icon holds 32x32 and 16x16 images, 32 bits per pixel with alpha and an AND mask, drawn by
supersampling simple shapes. Run it again after changing the drawing; the .ico is kept in the tree.
  tools/make_icon.py [OUTPUT.ico] [--png PREVIEW.png]
"""
import math
import os
import struct
import sys
import zlib

OUTLINE = (42, 76, 128)
BACK_FILL = (160, 196, 232)
FRONT_FILL = (255, 255, 255)
TEXT_LINE = (150, 160, 175)
ARROW = (230, 120, 20)
ARROW_EDGE = (150, 70, 10)


def in_rect(x, y, x0, y0, x1, y1):
    return x0 <= x <= x1 and y0 <= y <= y1


def sheet(x, y, x0, y0, x1, y1, fold, edge):
    """Colour role of a sheet with a folded top-right corner: None, 'edge', 'fill' or 'fold'."""
    if not in_rect(x, y, x0, y0, x1, y1):
        return None
    # Cut corner: above the diagonal from (x1 - fold, y0) to (x1, y0 + fold).
    d = (x - (x1 - fold)) - (y - y0)
    if d > 0:
        return None
    if d > -edge * 1.4:
        return 'edge'
    if x - x0 < edge or x1 - x < edge or y - y0 < edge or y1 - y < edge:
        return 'edge'
    if x > x1 - fold and y < y0 + fold:
        return 'fold'
    return 'fill'


def arrow(x, y):
    """Colour role of the copy arrow, pointing down-right: None, 'edge' or 'fill'."""
    # Work in coordinates along the arrow's axis.
    ax, ay, bx, by = 0.10, 0.56, 0.62, 0.92
    length = math.hypot(bx - ax, by - ay)
    ux, uy = (bx - ax) / length, (by - ay) / length
    t = (x - ax) * ux + (y - ay) * uy
    s = -(x - ax) * uy + (y - ay) * ux
    head = 0.26
    shaft_half, head_half, edge = 0.065, 0.17, 0.035
    if 0 <= t <= length - head:
        if abs(s) <= shaft_half:
            border = min(shaft_half - abs(s), t)
            return 'edge' if border < edge else 'fill'
        return None
    if length - head < t <= length:
        half = head_half * (length - t) / head
        if abs(s) <= half:
            # Distance to the head's slanted sides and its base.
            slant = (half - abs(s)) * head / math.hypot(head, head_half)
            border = min(slant, t - (length - head) if abs(s) > shaft_half else slant)
            return 'edge' if border < edge * 0.9 else 'fill'
    return None


def colour_at(x, y):
    """Straight colour (r, g, b, a) of the drawing at a point of the unit square."""
    role = arrow(x, y)
    if role:
        return (ARROW_EDGE if role == 'edge' else ARROW) + (255,)
    role = sheet(x, y, 0.34, 0.22, 0.92, 0.94, 0.20, 0.045)
    if role:
        if role == 'fill':
            for ly in (0.50, 0.62, 0.74):
                if ly <= y <= ly + 0.045 and 0.46 <= x <= 0.80:
                    return TEXT_LINE + (255,)
        return {'edge': OUTLINE, 'fill': FRONT_FILL, 'fold': BACK_FILL}[role] + (255,)
    role = sheet(x, y, 0.08, 0.04, 0.64, 0.74, 0.18, 0.045)
    if role:
        return {'edge': OUTLINE, 'fill': BACK_FILL, 'fold': FRONT_FILL}[role] + (255,)
    return (0, 0, 0, 0)


def render(size, samples=8):
    """Rows of (r, g, b, a) pixels, top row first, averaged over samples x samples points."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(samples):
                for sx in range(samples):
                    r, g, b, a = colour_at((px + (sx + 0.5) / samples) / size,
                                           (py + (sy + 0.5) / samples) / size)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            n = samples * samples
            alpha = acc[3] / n
            if alpha > 0:
                pixel = tuple(round(c / acc[3]) for c in acc[:3]) + (round(alpha),)
            else:
                pixel = (0, 0, 0, 0)
            row.append(pixel)
        rows.append(row)
    return rows


def dib(rows):
    """BITMAPINFOHEADER, bottom-up BGRA pixels and the AND mask of one icon image."""
    size = len(rows)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytearray()
    for row in reversed(rows):
        for r, g, b, a in row:
            pixels += bytes((b, g, r, a))
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        line = bytearray(mask_stride)
        for x, (_, _, _, a) in enumerate(row):
            if a < 128:
                line[x // 8] |= 0x80 >> (x % 8)
        mask += line
    return header + bytes(pixels) + bytes(mask)


def ico(images):
    data = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    blobs = []
    for rows in images:
        blob = dib(rows)
        size = len(rows)
        data += struct.pack('<BBBBHHII', size % 256, size % 256, 0, 0, 1, 32, len(blob), offset)
        offset += len(blob)
        blobs.append(blob)
    return data + b''.join(blobs)


def png(rows, scale):
    """A PNG of the image, enlarged by scale, on a light checkerboard (for looking at it)."""
    size = len(rows) * scale
    raw = bytearray()
    for y in range(size):
        raw.append(0)
        for x in range(size):
            r, g, b, a = rows[y // scale][x // scale]
            bg = 235 if ((x // 8) + (y // 8)) % 2 else 200
            raw += bytes(round((c * a + bg * (255 - a)) / 255) for c in (r, g, b))

    def chunk(kind, body):
        return (struct.pack('>I', len(body)) + kind + body
                + struct.pack('>I', zlib.crc32(kind + body) & 0xffffffff))

    return (b'\x89PNG\r\n\x1a\n'
            + chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 2, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(bytes(raw), 9))
            + chunk(b'IEND', b''))


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.join(here, '..', 'app', 'res', 'quorcopy.ico')
    preview = None
    args = list(argv)
    while args:
        arg = args.pop(0)
        if arg == '--png':
            preview = args.pop(0)
        else:
            out = arg
    big, small = render(32), render(16)
    with open(out, 'wb') as f:
        f.write(ico([big, small]))
    if preview:
        with open(preview, 'wb') as f:
            f.write(png(big, 8))
        with open(preview.replace('.png', '-16.png'), 'wb') as f:
            f.write(png(small, 8))
    print('wrote', os.path.normpath(out))


if __name__ == '__main__':
    main(sys.argv[1:])
