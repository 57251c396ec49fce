#!/usr/bin/env python3
"""Draws the two characters of the demo tour's end screen (64 x 48 RGBA PNGs, no dependencies)
and a cut-out of each figure (NAME_figure.png) for the camera view. The stations' pictures are
their printed pictures, markers/*.jpg (scripts/make-ar-pictures.py).
Run from this folder; it rewrites the PNG files next to it.
"""
import struct
import zlib

W, H = 64, 48

STATIONS = {
    "toots": ((250, 240, 200), (250, 240, 200), (60, 120, 200), "figure"),
    "joosep": ((250, 240, 200), (250, 240, 200), (200, 80, 60), "figure"),
}


def draw(sky, ground, wall, shape):
    px = [[sky if y < 30 else ground for x in range(W)] for y in range(H)]

    def rect(x0, y0, x1, y1, c):
        for y in range(max(0, y0), min(H, y1)):
            for x in range(max(0, x0), min(W, x1)):
                px[y][x] = c

    dark = (40, 40, 40)
    if shape == "figure":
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
