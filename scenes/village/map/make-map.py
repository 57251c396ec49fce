#!/usr/bin/env python3
"""Draws the demo's village map (village-map.png, 256 x 256 RGBA, no dependencies).

The picture spans the corner coordinates below, which navigation.json gives the map picture's
UserPositionController. Stations are read from ../tour.json when it exists (the station table's
coordinates) and drawn as dots, waypoints as small dots; the roads and the river are a sketch.
Run from this folder; it rewrites village-map.png.
"""
import json
import os
import re
import struct
import zlib

SIZE = 256
# Degrees: latitude, longitude of the bottom-left and top-right corners.
LEFT_BOTTOM = (58.672, 26.565)
RIGHT_TOP = (58.690, 26.600)


def to_pixel(lat, lon):
    fx = (lon - LEFT_BOTTOM[1]) / (RIGHT_TOP[1] - LEFT_BOTTOM[1])
    fy = (lat - LEFT_BOTTOM[0]) / (RIGHT_TOP[0] - LEFT_BOTTOM[0])
    return int(round(fx * (SIZE - 1))), int(round((1 - fy) * (SIZE - 1)))  # row 0 at the top


def stations():
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tour.json")
    if not os.path.exists(path):
        return []
    text = open(path, encoding="utf-8").read()
    # The scene files allow // and /* */ comments; strip them outside strings.
    text = re.sub(r'("(?:\\.|[^"\\])*")|//[^\n]*|/\*.*?\*/', lambda m: m.group(1) or "", text, flags=re.S)
    found = []

    def walk(node):
        if isinstance(node, dict):
            coords = node.get("coordinates")
            if isinstance(coords, list) and coords and all(isinstance(p, list) and len(p) == 2 for p in coords):
                found.append(coords)
            for v in node.values():
                walk(v)
        elif isinstance(node, list):
            for v in node:
                walk(v)

    walk(json.loads(text))
    return found


def main():
    px = [[(205, 225, 180, 255)] * SIZE for _ in range(SIZE)]

    def dot(x, y, r, c):
        for yy in range(y - r, y + r + 1):
            for xx in range(x - r, x + r + 1):
                if 0 <= xx < SIZE and 0 <= yy < SIZE and (xx - x) ** 2 + (yy - y) ** 2 <= r * r:
                    px[yy][xx] = c

    def line(a, b, r, c):
        (x0, y0), (x1, y1) = a, b
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            dot(x0 + (x1 - x0) * i // n, y0 + (y1 - y0) * i // n, r, c)

    river = [(58.690, 26.572), (58.685, 26.576), (58.681, 26.580), (58.677, 26.583), (58.672, 26.586)]
    for a, b in zip(river, river[1:]):
        line(to_pixel(*a), to_pixel(*b), 3, (110, 160, 215, 255))
    road = (235, 220, 170, 255)
    line(to_pixel(58.672, 26.579), to_pixel(58.690, 26.581), 2, road)
    line(to_pixel(58.680, 26.565), to_pixel(58.681, 26.600), 2, road)
    line(to_pixel(58.681, 26.580), to_pixel(58.688, 26.595), 1, road)
    for coords in stations():
        for i, (lat, lon) in enumerate(coords):
            last = i == len(coords) - 1
            dot(*to_pixel(lat, lon), 4 if last else 2, (200, 50, 40, 255) if last else (120, 90, 60, 255))

    raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in px)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open("village-map.png", "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main()
