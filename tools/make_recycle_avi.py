#!/usr/bin/env python3
"""Draws the "move to recycle bin" animation and writes winlib/res/recycle.avi.

The animation control plays AVI clips that are uncompressed or RLE8-compressed and have one video
stream. This clip is 80 by 50 pixels, 8 bits per pixel with a 256-entry palette, every frame a key
frame in RLE8: a sheet of paper leaves a folder on the left, flies in an arc and drops into a bin on
the right. The background is one colour (palette entry 0) so that a transparent animation control
shows its parent through it. Run it again after changing the drawing; the .avi is kept in the tree.
  tools/make_recycle_avi.py [OUTPUT.avi] [--png PREVIEW.png]
"""
import math
import os
import struct
import sys
import zlib

WIDTH, HEIGHT = 80, 50
FRAME_MS = 100

# Palette roles; entry 0 is the background that a transparent control replaces.
PALETTE = [
    (192, 192, 192),  # 0 background
    (0, 0, 0),        # 1 outline
    (255, 255, 255),  # 2 paper
    (120, 150, 210),  # 3 text lines on the paper
    (96, 128, 160),   # 4 bin body
    (48, 64, 96),     # 5 bin shadow and ribs
    (170, 196, 224),  # 6 bin highlight
    (255, 216, 96),   # 7 folder
    (190, 150, 40),   # 8 folder shadow
    (20, 150, 60),    # 9 recycling mark
]
BG, OUTLINE, PAPER, LINES, BIN, BIN_DARK, BIN_LIGHT, FOLDER, FOLDER_DARK, MARK = range(10)

# The bin: a slightly tapered body with a lid.
BIN_X0, BIN_X1 = 56, 75      # body, top edge
BIN_TOP, BIN_BOTTOM = 22, 46
LID_Y0, LID_Y1 = 18, 21
# The folder on the left.
FOLD_X0, FOLD_X1, FOLD_Y0, FOLD_Y1 = 3, 27, 26, 46
# The sheet's path: from inside the folder, over an arc, down into the bin.
SHEET_W, SHEET_H = 11, 14
FRAMES = 12


class Canvas:
    def __init__(self):
        self.px = [[BG] * WIDTH for _ in range(HEIGHT)]

    def set(self, x, y, c):
        if 0 <= x < WIDTH and 0 <= y < HEIGHT:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, fill, edge=OUTLINE):
        """A filled rectangle with a one-pixel outline; corners inclusive."""
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                on_edge = x in (x0, x1) or y in (y0, y1)
                self.set(x, y, edge if on_edge and edge is not None else fill)


def draw_folder(cv):
    # Tab, then the body with a darker back and a lighter front flap.
    cv.rect(FOLD_X0, FOLD_Y0 - 3, FOLD_X0 + 9, FOLD_Y0, FOLDER_DARK)
    cv.rect(FOLD_X0, FOLD_Y0, FOLD_X1, FOLD_Y1, FOLDER_DARK)
    for y in range(FOLD_Y0 + 4, FOLD_Y1 + 1):
        shift = (FOLD_Y1 - y) // 4
        for x in range(FOLD_X0 + shift, FOLD_X1 + 1):
            edge = y in (FOLD_Y0 + 4, FOLD_Y1) or x in (FOLD_X0 + shift, FOLD_X1)
            cv.set(x, y, OUTLINE if edge else FOLDER)


def bin_edges(y):
    """Left and right x of the bin body at row y (it narrows towards the bottom)."""
    taper = (y - BIN_TOP) * 3 // (BIN_BOTTOM - BIN_TOP)
    return BIN_X0 + taper, BIN_X1 - taper


def draw_bin_body(cv):
    for y in range(BIN_TOP, BIN_BOTTOM + 1):
        x0, x1 = bin_edges(y)
        for x in range(x0, x1 + 1):
            if x in (x0, x1) or y in (BIN_TOP, BIN_BOTTOM):
                c = OUTLINE
            elif x == x0 + 1:
                c = BIN_LIGHT
            elif (x - x0) % 5 == 0:
                c = BIN_DARK
            else:
                c = BIN
            cv.set(x, y, c)
    # The recycling mark: three arrows around a small triangle, drawn as a ring of dots.
    cx, cy, r = (BIN_X0 + BIN_X1) // 2, (BIN_TOP + BIN_BOTTOM) // 2 + 1, 4
    for step in range(24):
        if step % 8 == 7:
            continue
        a = step * 2 * math.pi / 24
        cv.set(round(cx + r * math.cos(a)), round(cy + r * math.sin(a)), MARK)


def draw_lid(cv, lift, tilt):
    """The lid, raised by `lift` pixels and tipped up on its right by `tilt` pixels."""
    for x in range(BIN_X0 - 2, BIN_X1 + 3):
        rise = lift + (tilt * (x - (BIN_X0 - 2))) // (BIN_X1 - BIN_X0 + 4)
        for y in range(LID_Y0 - rise, LID_Y1 - rise + 1):
            edge = y in (LID_Y0 - rise, LID_Y1 - rise) or x in (BIN_X0 - 2, BIN_X1 + 2)
            cv.set(x, y, OUTLINE if edge else BIN_LIGHT)
    # Handle.
    mid = (BIN_X0 + BIN_X1) // 2
    rise = lift + tilt // 2
    for x in range(mid - 3, mid + 4):
        cv.set(x, LID_Y0 - rise - 2, OUTLINE)
    cv.set(mid - 3, LID_Y0 - rise - 1, OUTLINE)
    cv.set(mid + 3, LID_Y0 - rise - 1, OUTLINE)


def draw_sheet(cv, left, top, clip_bottom=HEIGHT):
    """A sheet with a folded corner and text lines; rows at or below clip_bottom are not drawn."""
    right, bottom = left + SHEET_W - 1, top + SHEET_H - 1
    for y in range(top, min(bottom, clip_bottom - 1) + 1):
        for x in range(left, right + 1):
            if x - (right - 3) > y - top:  # the cut corner
                continue
            edge = x in (left, right) or y in (top, bottom) or x - (right - 3) == y - top
            if edge:
                c = OUTLINE
            elif (y - top) % 3 == 0 and left + 2 <= x <= right - 2 and y > top + 2:
                c = LINES
            else:
                c = PAPER
            cv.set(x, y, c)


def sheet_place(i):
    """Where the sheet stands in frame i, or None when it is already in the bin."""
    flight = FRAMES - 3  # frames with the sheet in the air or dropping
    if i >= flight:
        return None
    t = i / (flight - 1)
    start_x, start_y = FOLD_X0 + 7, FOLD_Y0 - 6
    end_x, end_y = (BIN_X0 + BIN_X1) // 2 - SHEET_W // 2, BIN_TOP - 2
    x = start_x + (end_x - start_x) * t
    y = start_y + (end_y - start_y) * t - 22 * math.sin(math.pi * t)
    return round(x), round(y)


def frame(i):
    cv = Canvas()
    draw_folder(cv)
    place = sheet_place(i)
    flight = FRAMES - 3
    # The lid opens while the sheet flies and closes once it is in.
    if place is not None and i >= 2:
        lift, tilt = 2, 5
    elif place is None and i == flight:
        lift, tilt = 1, 2
    else:
        lift, tilt = 0, 0
    if place is not None:
        x, y = place
        if i == flight - 1:
            # Dropping in: the part below the rim is hidden by the bin.
            draw_sheet(cv, x, y + 4, clip_bottom=BIN_TOP)
        else:
            draw_sheet(cv, x, y)
    draw_bin_body(cv)
    draw_lid(cv, lift, tilt)
    return cv.px


def rle8(rows):
    """RLE8 of a bottom-up 8-bit image: encoded runs and absolute runs, end of line and of bitmap."""
    out = bytearray()
    for row in reversed(rows):
        x = 0
        n = len(row)
        while x < n:
            run = 1
            while x + run < n and run < 255 and row[x + run] == row[x]:
                run += 1
            if run >= 3 or n - x < 3:
                out += bytes((run, row[x]))
                x += run
                continue
            # Absolute mode: literal pixels up to the next run of three.
            end = x
            while end < n and end - x < 255:
                if end + 2 < n and row[end] == row[end + 1] == row[end + 2]:
                    break
                end += 1
            count = end - x
            if count < 3:
                for k in range(count):
                    out += bytes((1, row[x + k]))
            else:
                out += bytes((0, count)) + bytes(row[x:end])
                if count % 2:
                    out.append(0)
            x = end
        out += b'\x00\x00'
    out[-2:] = b'\x00\x01'
    return bytes(out)


def chunk(fourcc, data):
    pad = b'\x00' if len(data) % 2 else b''
    return fourcc + struct.pack('<I', len(data)) + data + pad


def list_chunk(kind, body):
    return b'LIST' + struct.pack('<I', len(body) + 4) + kind + body


def build_avi(frames):
    encoded = [rle8(f) for f in frames]
    # Every frame the same length (zeros after the end-of-bitmap mark): one buffer size fits all.
    size = max(len(e) for e in encoded)
    size += size % 2
    encoded = [e + b'\x00' * (size - len(e)) for e in encoded]
    count = len(encoded)
    us_per_frame = FRAME_MS * 1000

    avih = struct.pack('<14I', us_per_frame, size * 1000 // FRAME_MS, 0, 0x10, count, 0, 1, size,
                       WIDTH, HEIGHT, 0, 0, 0, 0)
    strh = struct.pack('<4s4sIHHIIIIIIIIhhhh', b'vids', b'RLE ', 0, 0, 0, 0, FRAME_MS, 1000, 0, count,
                       size, 0xFFFFFFFF, 0, 0, 0, WIDTH, HEIGHT)
    bih = struct.pack('<IiiHHIIiiII', 40, WIDTH, HEIGHT, 1, 8, 1, size, 0, 0, 256, 0)
    palette = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in PALETTE)
    palette += b'\x00' * (4 * (256 - len(PALETTE)))
    strl = list_chunk(b'strl', chunk(b'strh', strh) + chunk(b'strf', bih + palette))
    hdrl = list_chunk(b'hdrl', chunk(b'avih', avih) + strl)

    movi_body = b''
    index = b''
    for data in encoded:
        offset = 4 + len(movi_body)  # from the 'movi' kind field
        movi_body += chunk(b'00dc', data)
        index += struct.pack('<4sIII', b'00dc', 0x10, offset, len(data))
    movi = list_chunk(b'movi', movi_body)
    body = b'AVI ' + hdrl + movi + chunk(b'idx1', index)
    return b'RIFF' + struct.pack('<I', len(body)) + body


def write_png(path, frames):
    """All frames side by side, three times enlarged, for a look at the drawing."""
    scale = 3
    rows = []
    for y in range(HEIGHT):
        line = bytearray()
        for f in frames:
            for x in range(WIDTH):
                line += bytes(PALETTE[f[y][x]]) * scale
            line += bytes((255, 255, 255)) * 2
        for _ in range(scale):
            rows.append(b'\x00' + bytes(line))
    width = (WIDTH * scale + 2) * len(frames)
    raw = zlib.compress(b''.join(rows))

    def png_chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))

    ihdr = struct.pack('>IIBBBBB', width, HEIGHT * scale, 8, 2, 0, 0, 0)
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + png_chunk(b'IHDR', ihdr) + png_chunk(b'IDAT', raw) +
                png_chunk(b'IEND', b''))


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.join(here, '..', 'winlib', 'res', 'recycle.avi')
    png = None
    args = list(argv[1:])
    while args:
        a = args.pop(0)
        if a == '--png' and args:
            png = args.pop(0)
        else:
            out = a
    frames = [frame(i) for i in range(FRAMES)]
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    with open(out, 'wb') as f:
        f.write(build_avi(frames))
    if png:
        write_png(png, frames)


if __name__ == '__main__':
    main(sys.argv)
