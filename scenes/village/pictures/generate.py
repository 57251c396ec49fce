#!/usr/bin/env python3
"""Draws the small station pictures of the demo tour (64 x 48 RGBA PNGs, no dependencies).

Each picture is a sky, a ground and a simple house or mill shape in the station's colours; the two
characters also get a cut-out of their figure (NAME_figure.png) for the camera view.
Run from this folder; it rewrites the PNG files next to it.
"""
import struct
import zlib

W, H = 64, 48

STATIONS = {
    "algus": ((150, 200, 240), (90, 160, 70), (200, 60, 50), "sign"),
    "koolimaja": ((160, 205, 245), (95, 150, 60), (170, 120, 80), "house"),
    "pastoraat": ((170, 210, 245), (100, 160, 80), (235, 225, 200), "house"),
    "kirikuaed": ((140, 180, 220), (70, 130, 60), (220, 220, 220), "church"),
    "apteek": ((175, 215, 250), (110, 165, 80), (240, 240, 240), "house"),
    "pagariari": ((250, 210, 160), (120, 160, 80), (200, 140, 70), "house"),
    "tuvikese_pood": ((165, 205, 240), (100, 155, 70), (90, 130, 190), "house"),
    "palamuse_jahuveski": ((150, 195, 235), (80, 140, 60), (150, 110, 80), "mill"),
    "viru_veski": ((140, 185, 230), (85, 145, 65), (120, 90, 60), "mill"),
    "moldre_talu": ((180, 215, 245), (120, 170, 70), (160, 80, 50), "house"),
    "opetaja_lauri_tuba": ((230, 215, 190), (150, 110, 70), (110, 70, 40), "room"),
    "toots": ((250, 240, 200), (250, 240, 200), (60, 120, 200), "figure"),
    "joosep": ((250, 240, 200), (250, 240, 200), (200, 80, 60), "figure"),
}


def draw(sky, ground, wall, shape):
    px = [[sky if y < 30 else ground for x in range(W)] for y in range(H)]

    def rect(x0, y0, x1, y1, c):
        for y in range(max(0, y0), min(H, y1)):
            for x in range(max(0, x0), min(W, x1)):
                px[y][x] = c

    roof = (120, 40, 40)
    dark = (40, 40, 40)
    if shape in ("house", "room"):
        rect(16, 18, 48, 38, wall)
        for i in range(10):
            rect(16 + i * 2 - 2, 18 - i, 48 - i * 2 + 2, 19 - i, roof)
        rect(29, 28, 35, 38, dark)
        rect(20, 22, 25, 27, (250, 250, 200))
        rect(39, 22, 44, 27, (250, 250, 200))
    elif shape == "church":
        rect(22, 16, 42, 38, wall)
        rect(29, 4, 35, 16, wall)
        rect(31, 0, 33, 4, dark)
        rect(29, 28, 35, 38, dark)
        for x in (8, 50):
            rect(x, 30, x + 2, 40, dark)
            rect(x - 2, 33, x + 4, 35, dark)
    elif shape == "mill":
        rect(26, 16, 38, 40, wall)
        for i in range(14):
            rect(32 - i, 16 - i // 2 + 3, 32 - i + 1, 16 - i // 2 + 4, dark)
            rect(32 + i, 16 - i // 2 + 3, 32 + i + 1, 16 - i // 2 + 4, dark)
            rect(32 - i, 16 + i // 2 + 3, 32 - i + 1, 16 + i // 2 + 4, dark)
            rect(32 + i, 16 + i // 2 + 3, 32 + i + 1, 16 + i // 2 + 4, dark)
        rect(30, 32, 34, 40, dark)
    elif shape == "sign":
        rect(30, 12, 33, 40, dark)
        rect(18, 10, 46, 20, wall)
    elif shape == "figure":
        rect(26, 6, 38, 18, (240, 200, 170))
        rect(22, 18, 42, 36, wall)
        rect(24, 36, 30, 46, dark)
        rect(34, 36, 40, 46, dark)
    return px


def png(px):
    """px: rows of (r, g, b) or (r, g, b, a) pixels."""
    h, w = len(px), len(px[0])
    raw = b"".join(b"\x00" + bytes(c for p in row for c in (p if len(p) == 4 else (*p, 255))) for row in px)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def cutout(px, background):
    """The figure alone, standing on its feet, for the camera view: the background made clear."""
    return [[(*p, 0) if p == background else (*p, 255) for p in row[20:44]] for row in px[4:46]]


if __name__ == "__main__":
    for name, (sky, ground, wall, shape) in STATIONS.items():
        with open(name + ".png", "wb") as f:
            f.write(png(draw(sky, ground, wall, shape)))
        if shape == "figure":
            with open(name + "_figure.png", "wb") as f:
                f.write(png(cutout(draw(sky, ground, wall, shape), sky)))
