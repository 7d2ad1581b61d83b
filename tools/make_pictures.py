#!/usr/bin/env python3
"""Draws the pictures of the main window and of the conflict dialogs and writes them as BMP files into app/res/.

Every picture is drawn from simple shapes in design units (a square of DESIGN units whatever the
pixel size), supersampled, then written as a 24-bit BMP. A picture that is drawn transparent has the
key colour (magenta) wherever nothing is drawn, its bottom-left pixel included: the class library
takes that pixel's colour as the transparent one. The other pictures are flattened onto the colour
of what they stand on.

  tools/make_pictures.py [--out DIR] [--preview SHEET.png]

--preview also writes an enlarged contact sheet of all pictures (for looking at them). The BMP files
and app/res/pictures.rc are kept in the tree; run this again after changing a drawing.
"""
import math
import os
import struct
import sys
import zlib

KEY = (255, 0, 255)           # the transparent colour
MATTE = (236, 238, 228)       # what the soft edges of transparent pictures are blended with
OPERATION_FACE = (204, 255, 170)  # the operation section's colour, under the large pictures

OUTLINE = (44, 62, 96)
PAPER = (255, 255, 255)
PAPER_BACK = (168, 200, 236)
TEXT_LINE = (150, 162, 180)
FOLDER = (246, 204, 70)
FOLDER_DARK = (178, 128, 22)
GREEN = (46, 170, 60)
GREEN_DARK = (20, 100, 30)
RED = (214, 44, 40)
RED_DARK = (130, 20, 18)
BLUE = (56, 118, 208)
BLUE_DARK = (24, 60, 130)
STEEL = (196, 202, 212)
STEEL_DARK = (84, 92, 108)
ORANGE = (236, 128, 24)
ORANGE_DARK = (150, 72, 8)

DESIGN = 64.0
SAMPLES = 4


# ---- shapes: functions (x, y) -> bool in design units, with a bounding box ----

class Shape:
    def __init__(self, inside, box):
        self.inside = inside
        self.box = box  # x0, y0, x1, y1


def rect(x0, y0, x1, y1):
    return Shape(lambda x, y: x0 <= x <= x1 and y0 <= y <= y1, (x0, y0, x1, y1))


def round_rect(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return Shape(inside, (x0, y0, x1, y1))


def circle(cx, cy, r):
    return Shape(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, (cx - r, cy - r, cx + r, cy + r))


def ring(cx, cy, r_out, r_in):
    def inside(x, y):
        d = (x - cx) ** 2 + (y - cy) ** 2
        return r_in * r_in <= d <= r_out * r_out
    return Shape(inside, (cx - r_out, cy - r_out, cx + r_out, cy + r_out))


def polygon(points):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]

    def inside(x, y):
        winding = 0
        n = len(points)
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[(i + 1) % n]
            if ay <= y < by or by <= y < ay:
                t = (y - ay) / (by - ay)
                if x < ax + t * (bx - ax):
                    winding += 1 if by > ay else -1
        return winding != 0
    return Shape(inside, (min(xs), min(ys), max(xs), max(ys)))


def line(x0, y0, x1, y1, width):
    """A stroke with round ends."""
    half = width / 2.0
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy or 1e-9

    def inside(x, y):
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
        px, py = x0 + t * dx, y0 + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= half * half
    return Shape(inside, (min(x0, x1) - half, min(y0, y1) - half, max(x0, x1) + half, max(y0, y1) + half))


def path(points, width):
    """Strokes joining the points, with round ends and joints."""
    strokes = [line(a[0], a[1], b[0], b[1], width) for a, b in zip(points, points[1:])]
    return union(*strokes)


def union(*shapes):
    box = (min(s.box[0] for s in shapes), min(s.box[1] for s in shapes),
           max(s.box[2] for s in shapes), max(s.box[3] for s in shapes))
    return Shape(lambda x, y: any(s.inside(x, y) for s in shapes), box)


def minus(shape, hole):
    return Shape(lambda x, y: shape.inside(x, y) and not hole.inside(x, y), shape.box)


def gear(cx, cy, r_out, r_root, r_hole, teeth):
    def inside(x, y):
        dx, dy = x - cx, y - cy
        d = math.hypot(dx, dy)
        if d < r_hole or d > r_out:
            return False
        if d <= r_root:
            return True
        angle = (math.atan2(dy, dx) / (2 * math.pi) * teeth) % 1.0
        return 0.25 <= angle <= 0.75
    return Shape(inside, (cx - r_out, cy - r_out, cx + r_out, cy + r_out))


# ---- the canvas ----

class Picture:
    def __init__(self, width, height, transparent=True, face=None, design=DESIGN):
        self.width, self.height = width, height
        self.transparent = transparent
        self.face = face
        self.scale = height / design
        # Straight colours with coverage: [r, g, b, a] per pixel, a in 0..1.
        self.pixels = [[0.0, 0.0, 0.0, 0.0] for _ in range(width * height)]

    def fill(self, shape, colour, opacity=1.0, dx=0.0):
        """Paints the shape (shifted right by dx design units) over what is drawn."""
        s = self.scale
        x0, y0, x1, y1 = shape.box
        px0 = max(0, int(math.floor((x0 + dx) * s)) - 1)
        py0 = max(0, int(math.floor(y0 * s)) - 1)
        px1 = min(self.width, int(math.ceil((x1 + dx) * s)) + 1)
        py1 = min(self.height, int(math.ceil(y1 * s)) + 1)
        step = 1.0 / SAMPLES
        for py in range(py0, py1):
            for px in range(px0, px1):
                hits = 0
                for sy in range(SAMPLES):
                    y = (py + (sy + 0.5) * step) / s
                    for sx in range(SAMPLES):
                        x = (px + (sx + 0.5) * step) / s - dx
                        if shape.inside(x, y):
                            hits += 1
                if not hits:
                    continue
                a = opacity * hits / (SAMPLES * SAMPLES)
                p = self.pixels[py * self.width + px]
                out_a = a + p[3] * (1 - a)
                for i in range(3):
                    p[i] = (colour[i] * a + p[i] * p[3] * (1 - a)) / out_a
                p[3] = out_a

    def outlined(self, shape, inner, fill, edge, dx=0.0):
        """A shape in the edge colour with its inset version in the fill colour."""
        self.fill(shape, edge, dx=dx)
        self.fill(inner, fill, dx=dx)

    def rows(self):
        """RGB rows, top row first, with the key colour where nothing is drawn."""
        out = []
        for y in range(self.height):
            row = []
            for x in range(self.width):
                r, g, b, a = self.pixels[y * self.width + x]
                if self.transparent:
                    if a < 0.5:
                        row.append(KEY)
                        continue
                    back = MATTE
                else:
                    back = self.face
                c = tuple(int(round(v * a + w * (1 - a))) for v, w in zip((r, g, b), back))
                if self.transparent and c == KEY:
                    c = (254, 0, 254)
                row.append(c)
            out.append(row)
        if self.transparent:
            out[-1][0] = KEY
        return out


def grey(rows):
    """The disabled look of a picture: light grey shades, the key colour kept."""
    out = []
    for row in rows:
        new = []
        for c in row:
            if c == KEY:
                new.append(c)
            else:
                v = int(round(0.30 * c[0] + 0.59 * c[1] + 0.11 * c[2]))
                v = 120 + v * 120 // 255
                new.append((v, v, v))
        out.append(new)
    return out


def side_by_side(*images):
    return [sum((img[y] for img in images), []) for y in range(len(images[0]))]


# ---- the drawings (each in a 64 by 64 design square) ----

def sheet(p, x0, y0, x1, y1, fill=PAPER, lines=True, fold=12):
    """A sheet of paper with its top-right corner folded."""
    e = 2.6
    outer = polygon([(x0, y0), (x1 - fold, y0), (x1, y0 + fold), (x1, y1), (x0, y1)])
    inner = polygon([(x0 + e, y0 + e), (x1 - fold - e * 0.4, y0 + e), (x1 - e, y0 + fold + e * 0.4),
                     (x1 - e, y1 - e), (x0 + e, y1 - e)])
    p.outlined(outer, inner, fill, OUTLINE)
    p.fill(polygon([(x1 - fold, y0), (x1 - fold, y0 + fold), (x1, y0 + fold)]), PAPER_BACK)
    p.fill(path([(x1 - fold, y0), (x1 - fold, y0 + fold), (x1, y0 + fold)], 2.2), OUTLINE)
    if lines:
        for i in range(3):
            ly = y0 + fold + 6 + i * 8
            if ly + 3 < y1 - 4:
                p.fill(rect(x0 + 7, ly, x1 - 8, ly + 3), TEXT_LINE)


def plus(p, cx, cy, size, colour, edge, width):
    shape = union(line(cx - size, cy, cx + size, cy, width), line(cx, cy - size, cx, cy + size, width))
    inner = union(line(cx - size, cy, cx + size, cy, width * 0.55), line(cx, cy - size, cx, cy + size, width * 0.55))
    p.outlined(shape, inner, colour, edge)


def cross(p, cx, cy, size, colour, edge, width):
    shape = union(line(cx - size, cy - size, cx + size, cy + size, width),
                  line(cx - size, cy + size, cx + size, cy - size, width))
    inner = union(line(cx - size, cy - size, cx + size, cy + size, width * 0.55),
                  line(cx - size, cy + size, cx + size, cy - size, width * 0.55))
    p.outlined(shape, inner, colour, edge)


def draw_copy(p):
    sheet(p, 6, 4, 40, 46, fill=PAPER_BACK, lines=False)
    sheet(p, 22, 16, 58, 60)


def draw_cut(p):
    # A dashed cutting line, then the scissors: two blades crossing and their handle rings.
    for i in range(5):
        p.fill(rect(6 + i * 11, 5, 12 + i * 11, 8), STEEL_DARK)
    blade_a = polygon([(24, 44), (20, 40), (44, 10), (48, 12)])
    blade_b = polygon([(40, 44), (44, 40), (20, 10), (16, 12)])
    for blade in (blade_b, blade_a):
        p.fill(blade, STEEL_DARK)
    p.fill(polygon([(24.5, 41.5), (22.5, 39.8), (44.5, 12.2), (45.5, 12.8)]), STEEL)
    p.fill(polygon([(39.5, 41.5), (41.5, 39.8), (19.5, 12.2), (18.5, 12.8)]), STEEL)
    for cx in (20, 44):
        p.outlined(ring(cx, 50, 10, 4.5), ring(cx, 50, 8, 6.5), RED, RED_DARK)
    p.outlined(circle(32, 30, 4), circle(32, 30, 2.2), STEEL, STEEL_DARK)


def draw_trash(p):
    # A bin with its lid and handle, and the ribs of its body.
    p.outlined(polygon([(12, 18), (52, 18), (47, 60), (17, 60)]),
               polygon([(15, 20.5), (49, 20.5), (44.8, 57.5), (19.2, 57.5)]), (120, 156, 210), BLUE_DARK)
    for x0, x1 in ((22, 24.5), (31, 33), (40, 42.5)):
        p.fill(polygon([(x0, 24), (x1, 24), (x1 - 0.4 * (x1 - 32) / 6, 54), (x0 - 0.4 * (x0 - 32) / 6, 54)]),
               BLUE_DARK)
    p.outlined(round_rect(8, 10, 56, 18, 2), round_rect(10.5, 12, 53.5, 16, 1), (150, 182, 226), BLUE_DARK)
    p.fill(minus(round_rect(24, 4, 40, 12, 3), round_rect(27, 7, 37, 14, 1)), BLUE_DARK)


def draw_delete(p):
    sheet(p, 8, 4, 46, 58)
    cross(p, 43, 44, 11, RED, RED_DARK, 9)


def draw_crush(p):
    # A shredder: the sheet goes in at the top, strips come out below.
    sheet(p, 16, 2, 48, 30, lines=False)
    for i in range(5):
        x = 18 + i * 6
        p.outlined(rect(x, 40, x + 4, 62), rect(x + 1, 41, x + 3, 61), PAPER, OUTLINE)
    p.outlined(round_rect(6, 24, 58, 42, 3), round_rect(8.5, 26.5, 55.5, 39.5, 2), (110, 116, 128), (40, 44, 52))
    p.fill(rect(14, 29, 50, 32), (30, 32, 38))
    p.outlined(circle(50, 36.5, 2.6), circle(50, 36.5, 1.5), GREEN, GREEN_DARK)


def folder(p, x0, y0, x1, y1):
    tab = polygon([(x0, y0 + 6), (x0 + 2, y0), (x0 + 20, y0), (x0 + 24, y0 + 6)])
    p.fill(tab, FOLDER_DARK)
    p.fill(polygon([(x0 + 2.5, y0 + 6), (x0 + 4, y0 + 2.5), (x0 + 19, y0 + 2.5), (x0 + 21.5, y0 + 6)]), FOLDER)
    p.outlined(round_rect(x0, y0 + 5, x1, y1, 2.5), round_rect(x0 + 2.8, y0 + 9, x1 - 2.8, y1 - 2.8, 1.5),
               FOLDER, FOLDER_DARK)


def draw_sources(p):
    folder(p, 4, 12, 52, 56)
    sheet(p, 30, 4, 60, 44, lines=True, fold=10)
    plus(p, 18, 40, 9, GREEN, GREEN_DARK, 10)


def draw_filters(p):
    funnel = polygon([(4, 6), (60, 6), (38, 32), (38, 56), (26, 62), (26, 32)])
    inner = polygon([(9.5, 9), (54.5, 9), (35.2, 31), (35.2, 54.3), (28.8, 57.5), (28.8, 31)])
    p.outlined(funnel, inner, (120, 170, 230), BLUE_DARK)
    p.fill(polygon([(9.5, 9), (54.5, 9), (49, 15.5), (15, 15.5)]), (200, 226, 250))


def draw_destination(p):
    folder(p, 4, 18, 60, 60)
    arrow = polygon([(24, 2), (40, 2), (40, 22), (50, 22), (32, 42), (14, 22), (24, 22)])
    inner = polygon([(27, 5), (37, 5), (37, 25), (43.5, 25), (32, 38), (20.5, 25), (27, 25)])
    p.outlined(arrow, inner, GREEN, GREEN_DARK)


def draw_settings(p):
    p.fill(gear(32, 32, 30, 23, 9, 8), STEEL_DARK)
    p.fill(gear(32, 32, 27.5, 20.5, 11.5, 8), (170, 178, 190))
    p.fill(ring(32, 32, 16, 11.5), (140, 148, 162))


def clock(p):
    p.outlined(circle(28, 30, 25), circle(28, 30, 21), PAPER, OUTLINE)
    for i in range(12):
        a = i * math.pi / 6
        r0 = 16 if i % 3 else 14
        p.fill(line(28 + r0 * math.cos(a), 30 + r0 * math.sin(a), 28 + 19 * math.cos(a), 30 + 19 * math.sin(a),
                    2.2), OUTLINE)
    p.fill(line(28, 30, 28, 14, 4), OUTLINE)
    p.fill(line(28, 30, 40, 34, 4), OUTLINE)
    p.fill(circle(28, 30, 3), RED)


def draw_time_from(p):
    clock(p)
    p.outlined(polygon([(44, 40), (62, 51), (44, 62)]), polygon([(46.5, 44.5), (57.2, 51), (46.5, 57.5)]),
               GREEN, GREEN_DARK)


def draw_time_before(p):
    clock(p)
    p.outlined(round_rect(42, 42, 62, 62, 3), round_rect(45, 45, 59, 59, 2), RED, RED_DARK)


def draw_add(p):
    plus(p, 32, 32, 22, GREEN, GREEN_DARK, 20)


def draw_remove(p):
    cross(p, 32, 32, 19, RED, RED_DARK, 18)


def draw_new_folder(p):
    folder(p, 2, 14, 56, 60)
    star = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        r = 14 if i % 2 == 0 else 6
        star.append((48 + r * math.cos(a), 16 + r * math.sin(a)))
    p.fill(polygon(star), ORANGE_DARK)
    inner = [(48 + (x - 48) * 0.72, 16 + (y - 16) * 0.72) for x, y in star]
    p.fill(polygon(inner), (255, 220, 60))


def draw_rename(p):
    # A pencil lying from the lower left to the upper right over a line of text.
    p.fill(rect(4, 54, 60, 60), TEXT_LINE)
    body = polygon([(14, 50), (48, 8), (58, 16), (24, 58)])
    p.outlined(body, polygon([(17, 50), (48.5, 11.5), (54.5, 16.5), (23.5, 55)]), (250, 200, 60), ORANGE_DARK)
    p.fill(polygon([(48, 8), (52, 3), (62, 11), (58, 16)]), (232, 120, 140))
    p.fill(polygon([(14, 50), (24, 58), (6, 62)]), (240, 220, 180))
    p.fill(polygon([(9, 56), (12.5, 59), (6, 62)]), OUTLINE)


def arrow_down(p, cx, y0, y1, colour, edge):
    """A thick arrow pointing down, its head ending at y1."""
    head = (y1 - y0) * 0.45
    p.outlined(polygon([(cx - 7, y0), (cx + 7, y0), (cx + 7, y1 - head), (cx + 15, y1 - head), (cx, y1),
                        (cx - 15, y1 - head), (cx - 7, y1 - head)]),
               polygon([(cx - 4.5, y0 + 2.5), (cx + 4.5, y0 + 2.5), (cx + 4.5, y1 - head + 2.5),
                        (cx + 9.5, y1 - head + 2.5), (cx, y1 - 4), (cx - 9.5, y1 - head + 2.5),
                        (cx - 4.5, y1 - head + 2.5)]), colour, edge)


def draw_overwrite(p):
    # The incoming sheet comes down onto the one that is there.
    sheet(p, 10, 22, 54, 62)
    arrow_down(p, 32, 2, 40, ORANGE, ORANGE_DARK)


def draw_replace(p):
    # A folder that gives way to the incoming one.
    folder(p, 2, 22, 50, 62)
    arrow_down(p, 44, 2, 42, ORANGE, ORANGE_DARK)


def draw_skip(p):
    # An arrow that jumps over the sheet.
    sheet(p, 20, 34, 44, 62, lines=False, fold=8)
    arc = [(6 + 26 * (1 - math.cos(a)), 40 - 30 * math.sin(a)) for a in [i * math.pi / 12 for i in range(11)]]
    p.fill(path(arc, 8), BLUE_DARK)
    p.fill(path(arc, 4), BLUE)
    p.fill(polygon([(48, 30), (62, 44), (44, 48)]), BLUE_DARK)


def draw_update(p):
    # A sheet with a green arrow up: only a newer file goes over it.
    sheet(p, 4, 10, 44, 62)
    shaft = union(line(48, 58, 48, 24, 9))
    p.fill(shaft, GREEN_DARK)
    p.outlined(polygon([(34, 28), (48, 6), (62, 28)]), polygon([(38.5, 25.5), (48, 11), (57.5, 25.5)]), GREEN,
               GREEN_DARK)
    p.fill(line(48, 56, 48, 26, 5), GREEN)


def draw_pause(p):
    for x in (14, 36):
        p.outlined(round_rect(x, 8, x + 14, 56, 3), round_rect(x + 2.5, 10.5, x + 11.5, 53.5, 2), BLUE, BLUE_DARK)


def draw_stop_search(p):
    # A magnifying glass with a red stop sign.
    p.fill(line(36, 36, 56, 56, 10), (90, 70, 40))
    p.outlined(ring(26, 26, 22, 14), ring(26, 26, 19.5, 16.5), STEEL, STEEL_DARK)
    p.fill(circle(26, 26, 14), (214, 236, 250), opacity=0.9)
    octagon = [(46 + 15 * math.cos(math.pi / 8 + i * math.pi / 4), 46 + 15 * math.sin(math.pi / 8 + i * math.pi / 4))
               for i in range(8)]
    p.fill(polygon(octagon), RED_DARK)
    p.fill(polygon([(46 + (x - 46) * 0.82, 46 + (y - 46) * 0.82) for x, y in octagon]), RED)
    p.fill(rect(38, 44, 54, 48), PAPER)


def draw_begin(p):
    p.outlined(polygon([(12, 4), (58, 32), (12, 60)]), polygon([(16, 11), (50.5, 32), (16, 53)]), GREEN, GREEN_DARK)


def draw_cancel(p):
    p.outlined(circle(32, 32, 29), circle(32, 32, 25.5), RED, RED_DARK)
    shape = union(line(20, 20, 44, 44, 8), line(20, 44, 44, 20, 8))
    p.fill(shape, PAPER)


def draw_product(p):
    # The product: a blue tile with two sheets and an arrow from the one to the other.
    p.outlined(round_rect(2, 2, 62, 62, 10), round_rect(4, 4, 60, 60, 8.5), (76, 136, 214), BLUE_DARK)
    p.fill(round_rect(4, 4, 60, 24, 8.5), (110, 164, 230))
    sheet(p, 9, 9, 33, 41, fill=PAPER_BACK, lines=False, fold=8)
    sheet(p, 30, 22, 55, 56, lines=True, fold=8)
    # The arrow leaves the back sheet downwards and turns right into the front one.
    p.fill(path([(17, 42), (17, 50), (22, 50)], 7), ORANGE_DARK)
    p.fill(polygon([(21, 42.5), (31, 50), (21, 57.5)]), ORANGE_DARK)
    p.fill(path([(17, 43), (17, 50), (22, 50)], 3.6), ORANGE)
    p.fill(polygon([(22.8, 46), (28, 50), (22.8, 54)]), ORANGE)


def draw_tray(p, busy):
    sheet(p, 4, 2, 38, 44, fill=PAPER_BACK, lines=False, fold=10)
    sheet(p, 24, 16, 60, 62, lines=False, fold=10)
    p.outlined(polygon([(6, 40), (22, 40), (22, 32), (36, 46), (22, 60), (22, 52), (6, 52)]),
               polygon([(9, 43), (25, 43), (25, 39), (32, 46), (25, 53), (25, 49), (9, 49)]), ORANGE, ORANGE_DARK)
    if busy:
        p.outlined(circle(50, 14, 12), circle(50, 14, 9), GREEN, GREEN_DARK)


def draw_options(p):
    p.outlined(round_rect(6, 10, 52, 56, 4), round_rect(9, 13, 49, 53, 2.5), PAPER, OUTLINE)
    p.fill(path([(16, 32), (27, 44), (58, 8)], 9), GREEN_DARK)
    p.fill(path([(16, 32), (27, 44), (58, 8)], 5), GREEN)


def draw_about(p):
    p.outlined(circle(32, 32, 29), circle(32, 32, 26), BLUE, BLUE_DARK)
    p.fill(circle(32, 16, 5), PAPER)
    p.fill(round_rect(27, 25, 37, 52, 2), PAPER)
    p.fill(rect(23, 25, 32, 29), PAPER)
    p.fill(rect(23, 48, 41, 52), PAPER)


# ---- the pictures of the window ----

def single(draw, size, transparent=True, face=None):
    p = Picture(size, size, transparent, face)
    draw(p)
    return p.rows()


def strip(draws, size):
    return side_by_side(*(single(d, size) for d in draws))


def with_disabled(draw, size):
    normal = single(draw, size)
    return side_by_side(normal, grey(normal))


OPERATIONS = [('COPY', draw_copy), ('CUT', draw_cut), ('TRASH', draw_trash), ('DELETE', draw_delete),
              ('CRUSH', draw_crush)]


def pictures():
    """(resource name, file name, rows) of every picture."""
    out = []
    for name, draw in OPERATIONS:
        out.append(('PIC_OP_' + name, 'op_%s.bmp' % name.lower(), single(draw, 64, False, OPERATION_FACE)))
        out.append(('PIC_OP_%s_S' % name, 'op_%s_small.bmp' % name.lower(), single(draw, 24)))
    out += [
        ('PIC_SEC_SOURCES', 'sec_sources.bmp', single(draw_sources, 24)),
        ('PIC_SEC_FILTERS', 'sec_filters.bmp', single(draw_filters, 24)),
        ('PIC_SEC_DEST', 'sec_destination.bmp', single(draw_destination, 24)),
        ('PIC_SEC_SETTINGS', 'sec_settings.bmp', single(draw_settings, 24)),
        ('PIC_TIME_FROM', 'time_from.bmp', single(draw_time_from, 24)),
        ('PIC_TIME_BEFORE', 'time_before.bmp', single(draw_time_before, 24)),
        ('PIC_GLYPH_ADD', 'glyph_add.bmp', single(draw_add, 14)),
        ('PIC_GLYPH_REMOVE', 'glyph_remove.bmp', single(draw_remove, 14)),
        ('PIC_GLYPH_NEWFOLDER', 'glyph_newfolder.bmp', single(draw_new_folder, 16)),
        ('PIC_GLYPH_RENAME', 'glyph_rename.bmp', single(draw_rename, 16)),
        ('PIC_GLYPH_PAUSE', 'glyph_pause.bmp', with_disabled(draw_pause, 24)),
        ('PIC_GLYPH_STOP', 'glyph_stop.bmp', with_disabled(draw_stop_search, 22)),
        ('PIC_GLYPH_BEGIN', 'glyph_begin.bmp', single(draw_begin, 24)),
        ('PIC_GLYPH_CANCEL', 'glyph_cancel.bmp', single(draw_cancel, 24)),
        ('PIC_ANSWER_OVERWRITE', 'answer_overwrite.bmp', single(draw_overwrite, 24)),
        ('PIC_ANSWER_REPLACE', 'answer_replace.bmp', single(draw_replace, 24)),
        ('PIC_ANSWER_SKIP', 'answer_skip.bmp', single(draw_skip, 24)),
        ('PIC_ANSWER_UPDATE', 'answer_update.bmp', single(draw_update, 24)),
        ('PIC_ANSWER_RENAME', 'answer_rename.bmp', single(draw_rename, 24)),
        ('PIC_PRODUCT', 'product.bmp', single(draw_product, 128)),
        ('PIC_TRAY', 'tray.bmp', strip([lambda p: draw_tray(p, False), lambda p: draw_tray(p, True)], 16)),
        ('PIC_TABS', 'tabs.bmp', strip([draw_options, draw_about], 24)),
    ]
    return out


# ---- files ----

def bmp(rows):
    """A 24-bit bottom-up BMP file of the rows."""
    height, width = len(rows), len(rows[0])
    stride = (width * 3 + 3) & ~3
    data = bytearray()
    for row in reversed(rows):
        line_bytes = bytearray()
        for r, g, b in row:
            line_bytes += bytes((b, g, r))
        line_bytes += bytes(stride - len(line_bytes))
        data += line_bytes
    header = struct.pack('<2sIHHI', b'BM', 54 + len(data), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 24, 0, len(data), 3780, 3780, 0, 0)
    return header + info + bytes(data)


def png(rows, scale):
    height, width = len(rows) * scale, len(rows[0]) * scale
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            c = rows[y // scale][x // scale]
            if c == KEY:
                c = (235, 235, 235) if ((x // 6) + (y // 6)) % 2 else (205, 205, 205)
            raw += bytes(c)

    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body) & 0xffffffff)

    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(bytes(raw), 9)) + chunk(b'IEND', b''))


def contact_sheet(images, gap=4):
    width = sum(len(r[0]) for _, _, r in images) + gap * (len(images) + 1)
    height = max(len(r) for _, _, r in images) + 2 * gap
    sheet_rows = [[(255, 255, 255)] * width for _ in range(height)]
    x = gap
    for _, _, rows in images:
        for y, row in enumerate(rows):
            sheet_rows[gap + y][x:x + len(row)] = row
        x += len(rows[0]) + gap
    return sheet_rows


def resource_script(images):
    lines = ['// Pictures of the main window, drawn by tools/make_pictures.py (run it again after a change).',
             '// A picture drawn transparent has its bottom-left pixel in the transparent colour.']
    for name, file_name, _ in images:
        lines.append('%-20s BITMAP "res/%s"' % (name, file_name))
    return '\n'.join(lines) + '\n'


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.normpath(os.path.join(here, '..', 'app', 'res'))
    preview = None
    args = list(argv)
    while args:
        arg = args.pop(0)
        if arg == '--out':
            out = args.pop(0)
        elif arg == '--preview':
            preview = args.pop(0)
        else:
            sys.exit('usage: make_pictures.py [--out DIR] [--preview SHEET.png]')
    images = pictures()
    for _, file_name, rows in images:
        with open(os.path.join(out, file_name), 'wb') as f:
            f.write(bmp(rows))
    with open(os.path.join(out, 'pictures.rc'), 'w', newline='\n') as f:
        f.write(resource_script(images))
    if preview:
        with open(preview, 'wb') as f:
            f.write(png(contact_sheet(images), 3))
    print('wrote %d pictures and pictures.rc into %s' % (len(images), out))


if __name__ == '__main__':
    main(sys.argv[1:])
