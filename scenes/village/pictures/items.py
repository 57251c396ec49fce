#!/usr/bin/env python3
"""Draws the searched objects of the demo tour as cut-out pictures (96 x 96 RGBA PNGs with a
transparent background, no dependencies): the black cat of the churchyard, Lible's pistol and
the crow of the Viru mill. Run from this folder; it rewrites the PNG files next to it.
"""
import math
import struct
import zlib

W = H = 96
CLEAR = (0, 0, 0, 0)


def ellipse(px, cx, cy, rx, ry, colour):
    for y in range(H):
        for x in range(W):
            if ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1:
                px[y][x] = colour


def rect(px, x0, y0, x1, y1, colour):
    for y in range(max(0, y0), min(H, y1)):
        for x in range(max(0, x0), min(W, x1)):
            px[y][x] = colour


def triangle(px, a, b, c, colour):
    def side(p, q, r):
        return (p[0] - r[0]) * (q[1] - r[1]) - (q[0] - r[0]) * (p[1] - r[1])

    for y in range(H):
        for x in range(W):
            p = (x + 0.5, y + 0.5)
            d1, d2, d3 = side(p, a, b), side(p, b, c), side(p, c, a)
            if not ((d1 < 0 or d2 < 0 or d3 < 0) and (d1 > 0 or d2 > 0 or d3 > 0)):
                px[y][x] = colour


def cat():
    px = [[CLEAR] * W for _ in range(H)]
    black, eye = (25, 25, 30, 255), (230, 200, 40, 255)
    ellipse(px, 48, 66, 26, 20, black)  # body
    ellipse(px, 30, 40, 15, 14, black)  # head
    triangle(px, (18, 32), (22, 16), (29, 28), black)
    triangle(px, (31, 28), (38, 15), (42, 32), black)
    for t in range(40):  # tail
        a = t / 40 * math.pi * 0.9
        ellipse(px, 72 + 14 * math.sin(a), 70 - 30 * t / 40, 4, 4, black)
    ellipse(px, 25, 39, 2.5, 3, eye)
    ellipse(px, 35, 39, 2.5, 3, eye)
    return px


def pistol():
    px = [[CLEAR] * W for _ in range(H)]
    steel, wood, dark = (120, 125, 135, 255), (120, 70, 35, 255), (60, 60, 70, 255)
    rect(px, 10, 34, 78, 46, steel)  # barrel
    rect(px, 60, 30, 82, 50, dark)  # lock
    triangle(px, (62, 48), (84, 48), (88, 84), wood)  # grip
    triangle(px, (62, 48), (88, 84), (70, 86), wood)
    rect(px, 52, 50, 56, 62, dark)  # trigger guard
    rect(px, 52, 60, 64, 63, dark)
    return px


def crow():
    px = [[CLEAR] * W for _ in range(H)]
    black, beak, leg = (20, 20, 28, 255), (70, 70, 75, 255), (90, 80, 60, 255)
    ellipse(px, 46, 52, 24, 16, black)  # body
    ellipse(px, 24, 36, 11, 10, black)  # head
    triangle(px, (14, 33), (2, 38), (14, 41), beak)
    triangle(px, (62, 46), (90, 40), (70, 60), black)  # tail
    rect(px, 40, 66, 43, 84, leg)
    rect(px, 50, 66, 53, 84, leg)
    ellipse(px, 22, 34, 1.8, 1.8, (200, 200, 200, 255))
    return px


def write_png(name, px):
    raw = b"".join(b"\x00" + b"".join(struct.pack("4B", *p) for p in row) for row in px)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(name, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    write_png("must_kass.png", cat())
    write_png("pustol.png", pistol())
    write_png("vares.png", crow())
