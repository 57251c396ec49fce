#!/usr/bin/env python3
"""Writes the GPX 1.1 tracks of a walk through the Palamuse demo tour, stations 2 to 4.

The walk starts at the start point by the bus stop (Algus), where a resumed game finds the
player, and goes to the old school (Koolimaja), through the waypoint before the parsonage to
the parsonage (Pastoraat), and on to the churchyard (Kirikuaed). The player walks at 1.4 m/s
with a point every 2 seconds and sways up to 1.5 m to the side of the straight line, as a
phone's track does; every waypoint and station is a track point of its own.

palamuse-2-4.gpx holds the whole walk, one track segment per leg (segment 1 to station 2, 2 to
station 3, 3 to station 4). The game waits at each station for the next-station button, so a
scenario replays one segment at a time; each segment begins where the one before ended.

Run it from any folder: python3 make-palamuse.py
"""

import datetime
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))

# (name, [points]) in route order; the last point of a leg is the station, points before it
# are its waypoints. Latitude, longitude in degrees.
START = (58.68345, 26.58390)  # Algus
LEGS = [
    ("Koolimaja", [(58.68290, 26.58520)]),
    ("Pastoraat", [(58.68360, 26.58650), (58.68420, 26.58790)]),
    ("Kirikuaed", [(58.68480, 26.58620)]),
]
SPEED = 1.4  # metres per second
STEP = 2.0  # seconds between track points
SWAY = 1.5  # metres to the side, at most
BEGIN = datetime.datetime(2026, 5, 16, 10, 0, 0, tzinfo=datetime.timezone.utc)
METRES_PER_DEGREE = 111320.0


def offset(p, north, east):
    lat, lon = p
    return (lat + north / METRES_PER_DEGREE, lon + east / (METRES_PER_DEGREE * math.cos(math.radians(lat))))


def metres(a, b):
    north = (b[0] - a[0]) * METRES_PER_DEGREE
    east = (b[1] - a[1]) * METRES_PER_DEGREE * math.cos(math.radians((a[0] + b[0]) / 2))
    return north, east


def walk(a, b, t):
    """Points from a (exclusive) to b (inclusive) with their times, starting at second t."""
    north, east = metres(a, b)
    length = math.hypot(north, east)
    steps = max(1, math.ceil(length / (SPEED * STEP)))
    out = []
    for i in range(1, steps + 1):
        f = i / steps
        # Sideways sway, zero at both ends so that waypoints and stations are met exactly.
        side = SWAY * math.sin(math.pi * f) * math.sin(i * 0.9)
        n = north * f - east / length * side
        e = east * f + north / length * side
        out.append((offset(a, n, e), t + length * f / SPEED))
    return out, t + length / SPEED


def segments():
    t = 0.0
    here = START
    result = []
    for name, points in LEGS:
        seg = [(here, t)]
        for p in points:
            part, t = walk(here, p, t)
            seg += part
            here = p
        result.append((name, seg))
    return result


def gpx(name, segs):
    lines = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        '<gpx version="1.1" creator="make-palamuse.py" xmlns="http://www.topografix.com/GPX/1/1">',
        "  <metadata><name>%s</name><time>%s</time></metadata>" % (name, BEGIN.strftime("%Y-%m-%dT%H:%M:%SZ")),
        "  <trk>",
        "    <name>%s</name>" % name,
    ]
    for station, seg in segs:
        lines.append("    <trkseg><!-- to %s -->" % station)
        for (lat, lon), t in seg:
            when = BEGIN + datetime.timedelta(seconds=round(t, 1))
            lines.append(
                '      <trkpt lat="%.7f" lon="%.7f"><time>%s</time></trkpt>'
                % (lat, lon, when.strftime("%Y-%m-%dT%H:%M:%S.%f")[:-5] + "Z")
            )
        lines.append("    </trkseg>")
    lines += ["  </trk>", "</gpx>", ""]
    return "\n".join(lines)


def main():
    segs = segments()
    with open(os.path.join(HERE, "palamuse-2-4.gpx"), "w", encoding="utf-8") as f:
        f.write(gpx("Palamuse: Algus to Kirikuaed", segs))


if __name__ == "__main__":
    main()
