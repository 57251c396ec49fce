#!/usr/bin/env python3
"""Draws the printed pictures of the stations (JPEG): what stands on each station's board, what the
AR service looks for and what the HUD shows under the next station's name.

Each picture is a drawing of its station (the school house, the church, the mill...) with its name
in large letters under it and a frame of black and white blocks in an order of its own. For picture
detection they are made busy on purpose: many hard edges and corners, textures of boards, stones
and leaves that never repeat (every detail is placed by a random source seeded by the name), and
strong contrast. A run repeats byte for byte. Drawn with Cairo and encoded with libturbojpeg, both
through ctypes (the renderer's own libraries, so nothing more is needed).

    scripts/make-ar-pictures.py OUT_DIR NAME...

NAME is the file's name without ".jpg"; the village's names (init, koolimaja, ...) get their
station's drawing, any other name a generic house with NAME written under it.
"""
import ctypes
import math
import os
import random
import sys

W, H = 512, 384  # pixels, 4:3 like the boards the pictures are printed on
TJPF_BGRX = 3  # Cairo's ARGB32 as bytes on a little-endian machine
TJSAMP_444 = 0
QUALITY = 88

# File name: (caption, drawing)
STATIONS = {
    "init": ("PALAMUSE", "start"),
    "koolimaja": ("KOOLIMAJA", "school"),
    "pastoraat": ("PASTORAAT", "parsonage"),
    "kirikuaed": ("KIRIKUAED", "church"),
    "apteek": ("APTEEK", "pharmacy"),
    "pagariari": ("PAGARIÄRI", "bakery"),
    "tuvikese_pood": ("TUVIKESE POOD", "shop"),
    "palamuse_jahuveski": ("JAHUVESKI", "watermill"),
    "viru_veski": ("VIRU VESKI", "windmill"),
    "moldre_talu": ("MÖLDRE TALU", "farm"),
    "opetaja_lauri_tuba": ("ÕPETAJA TUBA", "room"),
}

cairo = ctypes.CDLL("libcairo.so.2")
D = ctypes.c_double
P = ctypes.c_void_p
for fn, args, res in [
    ("cairo_image_surface_create", [ctypes.c_int, ctypes.c_int, ctypes.c_int], P),
    ("cairo_create", [P], P),
    ("cairo_destroy", [P], None),
    ("cairo_surface_destroy", [P], None),
    ("cairo_surface_flush", [P], None),
    ("cairo_image_surface_get_data", [P], ctypes.POINTER(ctypes.c_ubyte)),
    ("cairo_image_surface_get_stride", [P], ctypes.c_int),
    ("cairo_set_source_rgb", [P, D, D, D], None),
    ("cairo_set_source_rgba", [P, D, D, D, D], None),
    ("cairo_rectangle", [P, D, D, D, D], None),
    ("cairo_arc", [P, D, D, D, D, D], None),
    ("cairo_move_to", [P, D, D], None),
    ("cairo_line_to", [P, D, D], None),
    ("cairo_close_path", [P], None),
    ("cairo_new_path", [P], None),
    ("cairo_fill", [P], None),
    ("cairo_fill_preserve", [P], None),
    ("cairo_stroke", [P], None),
    ("cairo_paint", [P], None),
    ("cairo_set_line_width", [P, D], None),
    ("cairo_save", [P], None),
    ("cairo_restore", [P], None),
    ("cairo_translate", [P, D, D], None),
    ("cairo_rotate", [P, D], None),
    ("cairo_scale", [P, D, D], None),
    ("cairo_select_font_face", [P, ctypes.c_char_p, ctypes.c_int, ctypes.c_int], None),
    ("cairo_set_font_size", [P, D], None),
    ("cairo_show_text", [P, ctypes.c_char_p], None),
    ("cairo_text_extents", [P, ctypes.c_char_p, P], None),
]:
    f = getattr(cairo, fn)
    f.argtypes = args
    f.restype = res


class Pen:
    """A few drawing words over a Cairo context; colours are (r, g, b) in 0..255."""

    def __init__(self, cr, rnd):
        self.cr = cr
        self.rnd = rnd

    def colour(self, c, a=1.0):
        cairo.cairo_set_source_rgba(self.cr, c[0] / 255, c[1] / 255, c[2] / 255, a)

    def rect(self, x, y, w, h, c, a=1.0):
        self.colour(c, a)
        cairo.cairo_rectangle(self.cr, x, y, w, h)
        cairo.cairo_fill(self.cr)

    def frame(self, x, y, w, h, c, width=3):
        self.colour(c)
        cairo.cairo_set_line_width(self.cr, width)
        cairo.cairo_rectangle(self.cr, x, y, w, h)
        cairo.cairo_stroke(self.cr)

    def disc(self, x, y, r, c, a=1.0):
        self.colour(c, a)
        cairo.cairo_new_path(self.cr)
        cairo.cairo_arc(self.cr, x, y, r, 0, 2 * math.pi)
        cairo.cairo_fill(self.cr)

    def ring(self, x, y, r, c, width):
        self.colour(c)
        cairo.cairo_set_line_width(self.cr, width)
        cairo.cairo_new_path(self.cr)
        cairo.cairo_arc(self.cr, x, y, r, 0, 2 * math.pi)
        cairo.cairo_stroke(self.cr)

    def poly(self, points, c, a=1.0):
        self.colour(c, a)
        cairo.cairo_new_path(self.cr)
        cairo.cairo_move_to(self.cr, *points[0])
        for p in points[1:]:
            cairo.cairo_line_to(self.cr, *p)
        cairo.cairo_close_path(self.cr)
        cairo.cairo_fill(self.cr)

    def line(self, x0, y0, x1, y1, c, width=2):
        self.colour(c)
        cairo.cairo_set_line_width(self.cr, width)
        cairo.cairo_new_path(self.cr)
        cairo.cairo_move_to(self.cr, x0, y0)
        cairo.cairo_line_to(self.cr, x1, y1)
        cairo.cairo_stroke(self.cr)

    def text(self, s, cx, baseline, size, c, bold=True):
        cairo.cairo_select_font_face(self.cr, b"DejaVu Sans", 0, 1 if bold else 0)
        cairo.cairo_set_font_size(self.cr, size)
        ext = (ctypes.c_double * 6)()
        data = s.encode("utf-8")
        cairo.cairo_text_extents(self.cr, data, ext)
        self.colour(c)
        cairo.cairo_move_to(self.cr, cx - ext[2] / 2 - ext[0], baseline)
        cairo.cairo_show_text(self.cr, data)

    def jitter(self, c, spread):
        return tuple(max(0, min(255, v + self.rnd.randint(-spread, spread))) for v in c)

    def shade(self, c, spread):
        d = self.rnd.randint(-spread, spread)
        return tuple(max(0, min(255, v + d)) for v in c)


# ---- the scenery every picture shares ----


def sky_and_ground(p, horizon, sky, grass):
    for y in range(horizon):
        t = y / horizon
        p.rect(0, y, W, 1, tuple(int(a + (b - a) * t) for a, b in zip(sky, (235, 240, 245))))
    for _ in range(p.rnd.randint(3, 5)):  # clouds: clusters of discs
        cx, cy = p.rnd.uniform(20, W - 20), p.rnd.uniform(20, horizon * 0.45)
        for _ in range(p.rnd.randint(5, 9)):
            p.disc(cx + p.rnd.uniform(-40, 40), cy + p.rnd.uniform(-8, 8), p.rnd.uniform(10, 22), (252, 252, 255))
    # Far hills, then the ground.
    pts = [(0, horizon)]
    for x in range(0, W + 32, 32):
        pts.append((x, horizon - p.rnd.uniform(8, 30)))
    pts.append((W, horizon))
    p.poly(pts, (92, 128, 96))
    p.rect(0, horizon, W, H - horizon, grass)
    for _ in range(900):  # grass: short dark and light strokes
        x, y = p.rnd.uniform(0, W), p.rnd.uniform(horizon, H)
        c = p.jitter((50, 95, 40) if p.rnd.random() < 0.6 else (150, 190, 90), 20)
        p.line(x, y, x + p.rnd.uniform(-3, 3), y - p.rnd.uniform(3, 9), c, 1.2)


def tree(p, x, ground, height, fruit=None):
    p.rect(x - 5, ground - height * 0.4, 10, height * 0.4, (90, 60, 35))
    for _ in range(40):
        p.disc(x + p.rnd.gauss(0, height * 0.18), ground - height * 0.62 + p.rnd.gauss(0, height * 0.14),
               p.rnd.uniform(5, 11), p.jitter((45, 110, 45), 30))
    if fruit:
        for _ in range(9):
            p.disc(x + p.rnd.gauss(0, height * 0.16), ground - height * 0.62 + p.rnd.gauss(0, height * 0.12), 3.5, fruit)


def planks(p, x, y, w, h, base, horizontal=True):
    """A wooden wall: boards of slightly different shades with dark seams and knots."""
    step = 9
    n = int((h if horizontal else w) // step) + 1
    for i in range(n):
        c = p.jitter(base, 22)
        if horizontal:
            p.rect(x, y + i * step, w, min(step, y + h - (y + i * step)), c)
            p.line(x, y + i * step, x + w, y + i * step, (40, 28, 20), 1)
        else:
            p.rect(x + i * step, y, min(step, x + w - (x + i * step)), h, c)
            p.line(x + i * step, y, x + i * step, y + h, (40, 28, 20), 1)
    for _ in range(int(w * h / 900)):
        p.disc(p.rnd.uniform(x + 3, x + w - 3), p.rnd.uniform(y + 3, y + h - 3), 1.6, (60, 40, 25))


def stones(p, x, y, w, h, base):
    """A stone wall: courses of stones of random length, each its own shade."""
    row = 0
    yy = y
    while yy < y + h:
        sh = min(p.rnd.uniform(9, 14), y + h - yy)
        xx = x - (p.rnd.uniform(0, 14) if row % 2 else 0)
        while xx < x + w:
            sw = p.rnd.uniform(14, 30)
            x0, x1 = max(x, xx), min(x + w, xx + sw)
            if x1 > x0:
                p.rect(x0, yy, x1 - x0, sh, p.shade(base, 40))
                p.frame(x0, yy, x1 - x0, sh, (70, 66, 60), 1)
            xx += sw
        yy += sh
        row += 1


def window(p, x, y, w, h, lit=False):
    p.rect(x - 3, y - 3, w + 6, h + 6, (245, 245, 240))
    p.rect(x, y, w, h, (250, 235, 160) if lit else (60, 90, 130))
    p.line(x + w / 2, y, x + w / 2, y + h, (245, 245, 240), 3)
    p.line(x, y + h / 2, x + w, y + h / 2, (245, 245, 240), 3)


def roof(p, x0, x1, top, eave, c, overhang=14):
    p.poly([(x0 - overhang, eave), ((x0 + x1) / 2, top), (x1 + overhang, eave)], c)
    # Tiles or shingles: short dark strokes in rows, each row a little shorter.
    for i in range(1, 9):
        t = i / 9
        y = top + (eave - top) * t
        half = ((x1 - x0) / 2 + overhang) * t
        cx = (x0 + x1) / 2
        p.line(cx - half, y, cx + half, y, (60, 25, 20), 1.5)
        xx = cx - half
        while xx < cx + half:
            xx += p.rnd.uniform(7, 13)
            p.line(xx, y, xx, y + (eave - top) / 9, (60, 25, 20), 1)


def door(p, x, y, w, h, c=(70, 45, 30)):
    p.rect(x, y, w, h, c)
    p.frame(x, y, w, h, (30, 20, 15), 2)
    p.disc(x + w * 0.8, y + h * 0.55, 2.5, (220, 200, 80))


def sign(p, cx, y, text, w, bg=(250, 245, 225), fg=(20, 20, 20), size=22):
    p.rect(cx - w / 2, y, w, size + 12, bg)
    p.frame(cx - w / 2, y, w, size + 12, fg, 3)
    p.text(text, cx, y + size + 4, size, fg)


# ---- the stations ----

GROUND = 262  # the horizon; the caption band starts at 300


def draw_school(p):
    x0, x1 = 70, 440
    planks(p, x0, 150, x1 - x0, 125, (175, 120, 75))
    roof(p, x0, x1, 85, 150, (120, 40, 35))
    p.rect(240, 45, 30, 50, (240, 240, 235))  # the bell tower
    p.poly([(232, 48), (255, 18), (278, 48)], (60, 60, 70))
    p.disc(255, 70, 8, (200, 160, 40))
    for i, x in enumerate(range(90, 420, 55)):
        if abs(x - 235) < 30:
            door(p, 232, 200, 36, 75)
        else:
            window(p, x, 180, 30, 40, lit=i % 3 == 0)
    sign(p, 255, 110, "KOOL", 90, size=18)
    tree(p, 470, 275, 120)
    tree(p, 30, 275, 100)


def draw_parsonage(p):
    stones(p, 150, 145, 220, 130, (200, 192, 175))
    roof(p, 150, 370, 75, 145, (90, 35, 30))
    window(p, 170, 175, 34, 40)
    window(p, 316, 175, 34, 40, lit=True)
    door(p, 243, 205, 36, 70)
    p.rect(300, 55, 18, 40, (130, 60, 50))  # chimney
    for x, h in ((60, 150), (110, 120), (420, 140), (475, 115)):
        tree(p, x, 278, h, fruit=(210, 30, 30))


def draw_church(p):
    stones(p, 160, 130, 200, 145, (225, 225, 220))
    roof(p, 160, 360, 85, 130, (70, 70, 80), overhang=8)
    stones(p, 235, 50, 50, 85, (230, 230, 225))
    p.poly([(230, 52), (260, 0), (290, 52)], (50, 55, 65))
    p.line(260, 0, 260, 14, (220, 190, 60), 3)
    for x in (185, 315):
        p.poly([(x, 210), (x + 12, 190), (x + 24, 210), (x + 24, 240), (x, 240)], (60, 80, 120))
    p.poly([(245, 275), (245, 225), (260, 210), (275, 225), (275, 275)], (60, 40, 30))
    for x in (40, 80, 120, 390, 430, 475):  # crosses and stones of the churchyard
        y = 280 + p.rnd.uniform(-4, 4)
        if p.rnd.random() < 0.5:
            p.rect(x - 2, y - 34, 5, 34, (40, 40, 40))
            p.rect(x - 12, y - 26, 25, 5, (40, 40, 40))
        else:
            p.poly([(x - 11, y), (x - 11, y - 20), (x, y - 29), (x + 11, y - 20), (x + 11, y)], (120, 120, 125))
    for x in range(0, W, 12):  # the churchyard fence
        p.rect(x, 284, 4, 14, (245, 245, 245))
    p.rect(0, 288, W, 3, (245, 245, 245))


def draw_pharmacy(p):
    stones(p, 100, 140, 310, 135, (240, 238, 230))
    roof(p, 100, 410, 80, 140, (110, 40, 40))
    sign(p, 255, 100, "APTEEK", 140, bg=(30, 110, 60), fg=(255, 255, 255), size=20)
    for x in (125, 180, 320, 375):
        window(p, x, 175, 30, 42)
    door(p, 237, 205, 36, 70, c=(40, 80, 60))
    for i, x in enumerate(range(122, 208, 14)):  # bottles behind the glass
        p.rect(x, 232, 8, 14, ((150, 40, 40), (40, 90, 160), (200, 170, 40))[i % 3])
    p.rect(20, 200, 60, 75, (200, 60, 60))  # a red cross board
    p.rect(44, 210, 12, 55, (255, 255, 255))
    p.rect(27, 231, 46, 12, (255, 255, 255))
    tree(p, 465, 276, 110)


def draw_bakery(p):
    planks(p, 100, 145, 310, 130, (210, 170, 110), horizontal=False)
    roof(p, 100, 410, 80, 145, (150, 70, 40))
    sign(p, 255, 103, "PAGARIÄRI", 170, size=18)
    p.rect(130, 180, 120, 70, (90, 60, 40))  # the shop window with loaves
    for i in range(7):
        p.disc(145 + i * 15 + p.rnd.uniform(-2, 2), 225 + p.rnd.uniform(-8, 8), 9, p.jitter((205, 150, 70), 20))
    door(p, 300, 205, 36, 70)
    window(p, 360, 180, 30, 42, lit=True)
    # A pretzel on a pole.
    p.line(470, 280, 470, 150, (60, 50, 40), 4)
    for dx in (-10, 10):
        p.ring(470 + dx, 135, 13, (200, 130, 40), 6)
    p.ring(470, 122, 20, (200, 130, 40), 6)


def draw_shop(p):
    planks(p, 90, 145, 330, 130, (120, 150, 200))
    roof(p, 90, 420, 80, 145, (70, 70, 80))
    sign(p, 255, 102, "POOD", 110, size=22)
    # The dove on the sign.
    p.poly([(300, 105), (330, 95), (345, 105), (330, 118), (305, 116)], (250, 250, 250))
    p.disc(338, 100, 6, (250, 250, 250))
    p.disc(340, 99, 1.5, (10, 10, 10))
    p.rect(115, 178, 130, 72, (250, 245, 225))  # the window with the goods
    for i in range(18):
        x, y = 122 + (i % 6) * 20, 185 + (i // 6) * 21
        kind = p.rnd.randint(0, 2)
        c = p.jitter(((180, 60, 60), (60, 60, 60), (220, 180, 40))[kind], 30)
        if kind == 0:
            p.disc(x + 8, y + 8, 7, c)
            p.disc(x + 8, y + 8, 2, (250, 245, 225))
        elif kind == 1:
            p.line(x + 2, y + 14, x + 14, y + 2, c, 3)
        else:
            p.rect(x + 2, y + 4, 12, 9, c)
    door(p, 290, 205, 36, 70, c=(40, 60, 110))
    window(p, 350, 180, 34, 42)
    for x in range(20, 80, 14):  # barrels
        p.rect(x, 245, 12, 30, (120, 80, 45))
        p.line(x, 252, x + 12, 252, (40, 30, 20), 2)


def draw_watermill(p):
    planks(p, 150, 135, 220, 120, (150, 110, 80))
    roof(p, 150, 370, 70, 135, (90, 60, 50))
    window(p, 180, 160, 30, 36)
    window(p, 300, 160, 30, 36)
    door(p, 240, 190, 36, 65)
    # The river, with waves.
    p.rect(0, 255, W, 45, (60, 110, 170))
    for _ in range(60):
        x, y = p.rnd.uniform(0, W), p.rnd.uniform(258, 296)
        p.line(x, y, x + p.rnd.uniform(8, 18), y, (200, 225, 250), 1.5)
    # The wheel: a rim, spokes and paddles.
    cx, cy, r = 420, 220, 62
    p.ring(cx, cy, r, (70, 45, 30), 8)
    p.ring(cx, cy, r * 0.45, (70, 45, 30), 5)
    for i in range(12):
        a = i * math.pi / 6
        p.line(cx, cy, cx + r * math.cos(a), cy + r * math.sin(a), (70, 45, 30), 4)
        p.disc(cx + (r + 6) * math.cos(a), cy + (r + 6) * math.sin(a), 6, (90, 60, 40))
    p.disc(cx, cy, 8, (40, 30, 20))
    tree(p, 60, 255, 120)


def sacks(p, x, ground, n):
    """Flour sacks stacked by a door: pale bags with dark seams and tied necks, each its own size."""
    for i in range(n):
        w, h = p.rnd.uniform(20, 28), p.rnd.uniform(24, 32)
        sx = x + i * 24 + p.rnd.uniform(-3, 3)
        p.poly([(sx, ground), (sx + 3, ground - h), (sx + w - 3, ground - h), (sx + w, ground)],
               p.jitter((235, 228, 205), 10))
        p.line(sx + 3, ground - h, sx + w / 2, ground - h - 7, (60, 45, 30), 3)
        p.line(sx + w / 2, ground - h - 7, sx + w - 3, ground - h, (60, 45, 30), 3)
        p.line(sx + 4, ground - h * 0.45, sx + w - 4, ground - h * 0.5, (90, 70, 50), 2)


def birds(p, n, x0, x1, y0, y1):
    """Birds far off in the sky: dark bent strokes of random size and tilt."""
    for _ in range(n):
        x, y, s = p.rnd.uniform(x0, x1), p.rnd.uniform(y0, y1), p.rnd.uniform(7, 13)
        tilt = p.rnd.uniform(-3, 3)
        p.line(x - s, y - s * 0.4 + tilt, x, y, (25, 25, 35), 3)
        p.line(x, y, x + s, y - s * 0.45 - tilt, (25, 25, 35), 3)


def draw_windmill(p):
    stones(p, 195, 245, 120, 30, (150, 140, 125))  # the stone foot
    p.poly([(205, 250), (220, 120), (290, 120), (305, 250)], (130, 95, 65))
    planks(p, 215, 130, 80, 118, (140, 100, 70))
    p.poly([(210, 125), (255, 85), (300, 125)], (80, 60, 50))
    p.rect(244, 150, 22, 26, (35, 30, 30))  # the hatch the sacks are hoisted through
    p.frame(244, 150, 22, 26, (225, 215, 190), 3)
    # An arched door of its own: the plain door is the watermill's too, and a shape two pictures share
    # makes one be taken for the other.
    p.poly([(240, 260), (240, 222), (255, 210), (270, 222), (270, 260)], (55, 35, 25))
    p.line(255, 212, 255, 260, (25, 18, 12), 2)
    cx, cy = 255, 115
    # Four lattice sails: a stock, strong bars and cloth over some of the bays, in shapes large enough to
    # still show when the picture is some 80 px wide across the screen.
    for i in range(4):
        a = math.pi / 4 + i * math.pi / 2 + 0.2
        ex, ey = cx + 150 * math.cos(a), cy + 150 * math.sin(a)
        nx, ny = -math.sin(a) * 30, math.cos(a) * 30
        for k in range(1, 8):
            t0, t1 = 0.2 + k * 0.1, 0.3 + k * 0.1
            if p.rnd.random() < 0.55:
                ax, ay = cx + (ex - cx) * t0, cy + (ey - cy) * t0
                bx, by = cx + (ex - cx) * t1, cy + (ey - cy) * t1
                p.poly([(ax, ay), (bx, by), (bx + nx, by + ny), (ax + nx, ay + ny)], p.jitter((235, 225, 195), 12))
        p.line(cx, cy, ex, ey, (60, 40, 30), 7)
        for k in range(1, 9):
            t = 0.2 + k * 0.1
            bx, by = cx + (ex - cx) * t, cy + (ey - cy) * t
            p.line(bx, by, bx + nx, by + ny, (70, 50, 35), 4)
        p.line(cx + (ex - cx) * 0.3 + nx, cy + (ey - cy) * 0.3 + ny, ex + nx, ey + ny, (70, 50, 35), 4)
    p.disc(cx, cy, 11, (40, 30, 20))
    p.disc(cx, cy, 4, (220, 200, 80))
    birds(p, 5, 30, 480, 25, 80)
    sacks(p, 130, 262, 3)
    # A field-stone wall on the left: boulders of random shape, size and shade, dark in the gaps.
    p.poly([(0, 262), (0, 222), (110, 214), (118, 262)], (45, 42, 40))
    for _ in range(14):
        bx, by, r = p.rnd.uniform(4, 110), p.rnd.uniform(222, 256), p.rnd.uniform(8, 15)
        pts = []
        for k in range(7):
            a = k * 2 * math.pi / 7 + p.rnd.uniform(-0.3, 0.3)
            rr = r * p.rnd.uniform(0.7, 1.1)
            pts.append((bx + rr * math.cos(a), by + rr * math.sin(a) * 0.8))
        p.poly(pts, p.shade(p.jitter((165, 160, 150), 25), 45))
    # A crow on the fence.
    for x in range(0, W, 30):
        p.rect(x, 255, 6, 30, (110, 80, 50))
    p.rect(0, 262, W, 4, (110, 80, 50))
    p.poly([(410, 252), (430, 238), (452, 242), (440, 252)], (20, 20, 25))
    p.disc(450, 238, 7, (20, 20, 25))
    p.poly([(456, 236), (466, 239), (456, 241)], (200, 160, 40))
    p.rect(340, 230, 44, 26, (120, 85, 50))  # a cart by the fence
    p.frame(340, 230, 44, 26, (40, 28, 20), 3)
    p.ring(350, 262, 10, (40, 28, 20), 4)
    p.ring(376, 262, 10, (40, 28, 20), 4)


def cow(p, x, ground):
    """A black and white cow: the patches are placed at random, so no two cows are alike."""
    p.rect(x, ground - 40, 70, 28, (245, 245, 240))
    for _ in range(5):
        p.disc(x + p.rnd.uniform(8, 62), ground - p.rnd.uniform(18, 36), p.rnd.uniform(6, 11), (25, 25, 25))
    p.rect(x, ground - 40, 70, 4, (245, 245, 240))
    for lx in (4, 16, 52, 62):
        p.rect(x + lx, ground - 14, 5, 14, (40, 40, 40))
    p.poly([(x + 68, ground - 42), (x + 88, ground - 44), (x + 92, ground - 28), (x + 72, ground - 24)], (25, 25, 25))
    p.rect(x + 84, ground - 34, 8, 7, (235, 170, 170))
    p.line(x, ground - 38, x - 8, ground - 20, (25, 25, 25), 2)


def draw_farm(p):
    planks(p, 60, 150, 220, 125, (170, 55, 40), horizontal=False)  # the red barn
    roof(p, 60, 280, 85, 150, (60, 60, 65))
    p.rect(150, 110, 40, 30, (40, 30, 25))  # the hay loft's hatch
    p.frame(150, 110, 40, 30, (240, 240, 240), 4)
    p.rect(130, 195, 80, 80, (230, 225, 210))
    p.line(130, 195, 210, 275, (170, 55, 40), 6)
    p.line(210, 195, 130, 275, (170, 55, 40), 6)
    p.frame(130, 195, 80, 80, (240, 240, 240), 5)
    for x in (78, 232):  # small barn windows
        p.rect(x, 175, 26, 22, (40, 35, 35))
        p.frame(x, 175, 26, 22, (240, 240, 240), 3)
    planks(p, 320, 175, 140, 100, (200, 170, 120))  # the farmhouse
    roof(p, 320, 460, 125, 175, (100, 45, 35), overhang=10)
    p.rect(430, 100, 14, 40, (150, 70, 55))  # the chimney
    window(p, 340, 200, 28, 34, lit=True)
    door(p, 400, 215, 32, 60)
    # The well sweep between the barn and the house: a post and a long tilted pole.
    p.rect(296, 170, 7, 105, (80, 55, 35))
    p.line(255, 235, 360, 60, (70, 48, 30), 5)
    p.line(352, 74, 352, 210, (40, 30, 20), 2)
    p.rect(284, 255, 32, 20, (120, 118, 110))
    p.frame(284, 255, 32, 20, (50, 50, 50), 3)
    birds(p, 6, 20, 500, 20, 70)
    for i in range(3):  # haystacks
        x = 25 + i * 12
        p.poly([(x - 25, 290), (x, 240 - i * 4), (x + 25, 290)], p.jitter((220, 190, 90), 15))
    cow(p, 380, 292)
    for x in range(0, W, 24):  # the gate and fence
        p.rect(x, 278, 5, 22, (240, 240, 240))
    p.rect(0, 283, W, 3, (240, 240, 240))
    p.rect(0, 293, W, 3, (240, 240, 240))


def draw_room(p):
    # Indoors: wallpaper with a printed pattern, a floor of boards, the blackboard and a desk.
    p.rect(0, 0, W, 300, (225, 205, 165))
    for y in range(0, 230, 26):
        for x in range(0, W, 26):
            ox = p.rnd.uniform(-3, 3)
            p.disc(x + 13 + ox, y + 13, 3, (160, 110, 80))
            p.line(x + 5, y + 5 + ox, x + 9, y + 9, (150, 120, 90), 1)
    planks(p, 0, 230, W, 70, (140, 95, 60), horizontal=False)
    p.rect(60, 40, 240, 140, (110, 75, 45))
    p.rect(70, 50, 220, 120, (35, 60, 45))
    for i, s in enumerate(("2 + 3 = 5", "TOOTS", "a b c d e")):
        p.text(s, 180, 85 + i * 32, 22, (240, 240, 235), bold=False)
    p.rect(350, 45, 110, 130, (250, 250, 255))  # the window
    window(p, 360, 55, 90, 110)
    p.disc(330, 205, 16, (250, 250, 245))  # the clock
    p.ring(330, 205, 16, (40, 40, 40), 3)
    p.line(330, 205, 330, 194, (20, 20, 20), 2)
    p.line(330, 205, 338, 208, (20, 20, 20), 2)
    p.rect(130, 215, 230, 18, (100, 60, 35))  # the desk, books and an inkwell
    p.rect(145, 233, 12, 60, (80, 50, 30))
    p.rect(335, 233, 12, 60, (80, 50, 30))
    for i in range(5):
        p.rect(170 + i * 14, 193, 11, 22, p.jitter(((160, 40, 40), (40, 70, 140), (60, 120, 60))[i % 3], 20))
    p.disc(300, 207, 7, (20, 20, 60))


def draw_start(p):
    # The start: the village's welcome board by the bus stop, Toots and Kiir's home.
    p.rect(110, 110, 12, 170, (60, 50, 40))
    p.rect(390, 110, 12, 170, (60, 50, 40))
    planks(p, 95, 70, 322, 120, (190, 150, 100))
    p.frame(95, 70, 322, 120, (60, 40, 25), 5)
    p.text("TERE TULEMAST!", 256, 118, 26, (30, 20, 10))
    p.text("Toots ja Kiir", 256, 162, 24, (130, 30, 25), bold=False)
    p.rect(462, 120, 6, 160, (80, 80, 85))  # the bus stop sign
    p.disc(465, 115, 24, (250, 200, 30))
    p.ring(465, 115, 24, (30, 30, 30), 3)
    p.text("B", 465, 125, 28, (30, 30, 30))
    tree(p, 40, 280, 130)
    tree(p, 250, 280, 60)


DRAWINGS = {
    "start": draw_start,
    "school": draw_school,
    "parsonage": draw_parsonage,
    "church": draw_church,
    "pharmacy": draw_pharmacy,
    "bakery": draw_bakery,
    "shop": draw_shop,
    "watermill": draw_watermill,
    "windmill": draw_windmill,
    "farm": draw_farm,
    "room": draw_room,
}


def picture(name):
    caption, drawing = STATIONS.get(name, (name.upper().replace("_", " "), "school"))
    surface = cairo.cairo_image_surface_create(0, W, H)  # CAIRO_FORMAT_ARGB32
    cr = cairo.cairo_create(surface)
    p = Pen(cr, random.Random("rada marker " + name))
    if drawing != "room":
        sky_and_ground(p, GROUND, (120, 170, 225), (95, 150, 65))
    DRAWINGS[drawing](p)
    # The caption band, then a frame of blocks whose order is the picture's own.
    p.rect(0, 300, W, 84, (250, 250, 250))
    p.text(caption, W / 2, 358, 44 if len(caption) <= 10 else 36, (15, 15, 15))
    block = 16
    for i in range(2 * (W + H) // block):
        dark = p.rnd.random() < 0.5 or i % 7 == 0
        c = (10, 10, 10) if dark else (250, 250, 250)
        s = i * block
        if s < W:
            p.rect(s, 0, block, 8, c)
        elif s < W + H:
            p.rect(W - 8, s - W, 8, block, c)
        elif s < 2 * W + H:
            p.rect(2 * W + H - s - block, H - 8, block, 8, c)
        else:
            p.rect(0, 2 * (W + H) - s - block, 8, block, c)
    cairo.cairo_surface_flush(surface)
    stride = cairo.cairo_image_surface_get_stride(surface)
    data = ctypes.string_at(cairo.cairo_image_surface_get_data(surface), stride * H)
    cairo.cairo_destroy(cr)
    cairo.cairo_surface_destroy(surface)
    return data, stride


def encode(tj, pixels, stride):
    handle = tj.tjInitCompress()
    if not handle:
        raise RuntimeError("tjInitCompress failed")
    out = ctypes.POINTER(ctypes.c_ubyte)()
    size = ctypes.c_ulong(0)
    src = (ctypes.c_ubyte * len(pixels)).from_buffer_copy(pixels)
    rc = tj.tjCompress2(handle, src, W, stride, H, TJPF_BGRX, ctypes.byref(out), ctypes.byref(size), TJSAMP_444,
                        QUALITY, 0)
    if rc != 0:
        raise RuntimeError("tjCompress2 failed")
    data = ctypes.string_at(out, size.value)
    tj.tjFree(out)
    tj.tjDestroy(handle)
    return data


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    tj = ctypes.CDLL("libturbojpeg.so.0")
    tj.tjInitCompress.restype = ctypes.c_void_p
    tj.tjCompress2.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                               ctypes.c_int, ctypes.POINTER(ctypes.POINTER(ctypes.c_ubyte)),
                               ctypes.POINTER(ctypes.c_ulong), ctypes.c_int, ctypes.c_int, ctypes.c_int]
    tj.tjFree.argtypes = [ctypes.c_void_p]
    tj.tjDestroy.argtypes = [ctypes.c_void_p]
    out_dir = sys.argv[1]
    os.makedirs(out_dir, exist_ok=True)
    for name in sys.argv[2:]:
        pixels, stride = picture(name)
        with open(os.path.join(out_dir, name + ".jpg"), "wb") as f:
            f.write(encode(tj, pixels, stride))


if __name__ == "__main__":
    main()
