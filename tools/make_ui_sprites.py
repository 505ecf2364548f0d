#!/usr/bin/env python3
"""Paints the game's UI sprites (button backgrounds and icons) into assets/ui/ as RGBA PNG files.

Shapes are signed-distance functions sampled once per pixel with a one-pixel soft edge, so the
pictures are smooth at any size the canvas scales them to. White shapes are tinted by the images
that show them; the coin keeps its own colours.

    python3 tools/make_ui_sprites.py [OUTPUT_DIR]
"""
import json
import math
import os
import struct
import sys
import zlib


def png(path, w, h, pixels):
    raw = b"".join(b"\x00" + bytes(pixels[y * w * 4:(y + 1) * w * 4]) for y in range(h))

    def chunk(kind, data):
        c = kind + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def cover(d):
    """Coverage of a pixel whose centre is `d` pixels outside the shape (negative: inside)."""
    return max(0.0, min(1.0, 0.5 - d))


def box(px, py, cx, cy, hw, hh, r=0.0):
    qx, qy = abs(px - cx) - hw + r, abs(py - cy) - hh + r
    return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r


def circle(px, py, cx, cy, r):
    return math.hypot(px - cx, py - cy) - r


def ring(px, py, cx, cy, r, width):
    return abs(circle(px, py, cx, cy, r)) - width / 2


def segment(px, py, ax, ay, bx, by, width):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy) - width / 2


def arc(px, py, cx, cy, r, width, half_angle):
    """An arc opening to the right (+x), `half_angle` radians either side."""
    a = math.atan2(py - cy, px - cx)
    if abs(a) <= half_angle:
        return abs(math.hypot(px - cx, py - cy) - r) - width / 2
    ex, ey = cx + r * math.cos(half_angle), cy + r * math.sin(half_angle) * (1 if a > 0 else -1)
    return math.hypot(px - ex, py - ey) - width / 2


def union(*ds):
    return min(ds)


def paint(size, layers):
    """layers: list of (distance function of (x, y), (r, g, b[, alpha])) painted in order over transparency."""
    out = []
    for y in range(size):
        for x in range(size):
            px, py = x + 0.5, y + 0.5
            r = g = b = a = 0.0
            for fn, colour in layers:
                c = cover(fn(px, py)) * (colour[3] if len(colour) > 3 else 1.0)
                if c <= 0:
                    continue
                # "over" blending with premultiplied sums
                r = colour[0] * c + r * (1 - c)
                g = colour[1] * c + g * (1 - c)
                b = colour[2] * c + b * (1 - c)
                a = c + a * (1 - c)
            if a > 0:
                r, g, b = r / a * 1, g / a * 1, b / a * 1
            out += [int(round(min(1, r) * 255)), int(round(min(1, g) * 255)), int(round(min(1, b) * 255)),
                    int(round(a * 255))]
    return out


WHITE = (1, 1, 1)
S = 128  # icon size


def speaker(x, y):
    return union(box(x, y, 40, 64, 14, 16, 3),
                 max(box(x, y, 58, 64, 16, 34, 2), abs(y - 64) - (10 + (x - 42) * 1.05)))


def sound_on(x, y):
    return union(speaker(x, y), arc(x, y, 72, 64, 18, 8, 0.8), arc(x, y, 72, 64, 34, 8, 0.8))


def sound_off(x, y):
    return union(speaker(x, y), segment(x, y, 84, 50, 110, 78, 9), segment(x, y, 84, 78, 110, 50, 9))


def phone(x, y):
    return max(box(x, y, 64, 64, 20, 36, 7), -box(x, y, 64, 62, 13, 26, 2))


def haptics_on(x, y):
    waves = union(arc(x, y, 70, 64, 32, 7, 0.55), arc(128 - x, y, 70, 64, 32, 7, 0.55))
    return union(phone(x, y), waves)


def haptics_off(x, y):
    return union(phone(x, y), segment(x, y, 26, 26, 102, 102, 9))


def eye(x, y):
    # An almond: the intersection of two big circles, with the pupil cut out and put back.
    almond = max(circle(x, y, 64, 64 - 40, 62), circle(x, y, 64, 64 + 40, 62))
    return union(max(almond, -circle(x, y, 64, 64, 21)), circle(x, y, 64, 64, 13))


def colourblind_on(x, y):
    return eye(x, y)


def colourblind_off(x, y):
    return union(max(eye(x, y), -segment(x, y, 24, 24, 104, 104, 20)), segment(x, y, 24, 24, 104, 104, 9))


def pad_mark(x, y):
    h = union(box(x, y, 44, 64, 9, 30, 2), box(x, y, 84, 64, 9, 30, 2), box(x, y, 64, 64, 22, 7, 1))
    return union(ring(x, y, 64, 64, 56, 9), h)


def triangle(px, py, cx, cy, r):
    """An equilateral triangle pointing up (PNG rows run downwards), centred on its middle."""
    k = math.sqrt(3.0)
    x, y = abs(px - cx), -(py - cy) + r * 0.25
    d1 = (k * x + y) / 2 - r * 0.5
    return max(d1, -y - r * 0.5)


def diamond(px, py, cx, cy, r):
    return (abs(px - cx) + abs(py - cy) - r) / math.sqrt(2.0)


MARK_DARK = (0.08, 0.1, 0.14)


def mark(shape):
    """A white shape on a dark outline, readable on any of the four colours."""
    return [(lambda x, y: shape(x, y, 64, 64, 50) - 9, MARK_DARK), (lambda x, y: shape(x, y, 64, 64, 50), WHITE)]


def soft_blob(size, strength):
    """Black, its alpha falling smoothly from `strength` at the centre to nothing at the edge."""
    out = []
    for y in range(size):
        for x in range(size):
            r = math.hypot(x + 0.5 - size / 2, y + 0.5 - size / 2) / (size / 2)
            t = max(0.0, min(1.0, (r - 0.35) / 0.65))
            a = strength * (1 - t * t * (3 - 2 * t))
            out += [0, 0, 0, int(round(a * 255))]
    return out


SPRITES = {
    # name: (size, layers, nine-slice border or None)
    "Round": (96, [(lambda x, y: box(x, y, 48, 48, 47, 47, 30), WHITE)], 40),
    "Circle": (S, [(lambda x, y: circle(x, y, 64, 64, 63), WHITE)], None),
    "SoundOn": (S, [(sound_on, WHITE)], None),
    "SoundOff": (S, [(sound_off, WHITE)], None),
    "HapticsOn": (S, [(haptics_on, WHITE)], None),
    "HapticsOff": (S, [(haptics_off, WHITE)], None),
    "ColourBlindOn": (S, [(colourblind_on, WHITE)], None),
    "ColourBlindOff": (S, [(colourblind_off, WHITE)], None),
    # The coloured mark on a landing pad (tinted by the finish line's colour), and a plane's shadow.
    "PadMark": (S, [(lambda x, y: circle(x, y, 64, 64, 50), (1, 1, 1, 0.4)), (pad_mark, WHITE)], None),
    "Shadow": (64, None, None),
    # Colour-blind marks, one per colour.
    "MarkCircle": (S, mark(lambda x, y, cx, cy, r: circle(x, y, cx, cy, r * 0.85)), None),
    "MarkTriangle": (S, mark(triangle), None),
    "MarkDiamond": (S, mark(diamond), None),
    "MarkSquare": (S, mark(lambda x, y, cx, cy, r: box(x, y, cx, cy, r * 0.72, r * 0.72, 6)), None),
    "Coin": (S, [(lambda x, y: circle(x, y, 64, 64, 60), (0.85, 0.55, 0.05)),
                 (lambda x, y: circle(x, y, 64, 60, 54), (1.0, 0.8, 0.15)),
                 (lambda x, y: ring(x, y, 64, 60, 38, 6), (0.93, 0.62, 0.08)),
                 (lambda x, y: box(x, y, 64, 60, 7, 22, 3), (0.93, 0.62, 0.08)),
                 (lambda x, y: circle(x, y, 44, 38, 8), (1.0, 0.95, 0.7))], None),
}


def main(argv):
    out = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets", "ui")
    os.makedirs(out, exist_ok=True)
    for name, (size, layers, border) in sorted(SPRITES.items()):
        # Rows are painted top row first, as PNG stores them.
        pixels = paint(size, layers) if layers else soft_blob(size, 0.55)
        png(os.path.join(out, name + ".png"), size, size, pixels)
        fields = {"Texture": {"asset": "ui/%s.png" % name}}
        if border:
            fields["Border"] = {"x": border, "y": border, "z": border, "w": border}
        with open(os.path.join(out, name + ".asset.json"), "w") as f:
            f.write(json.dumps({"type": "Sprite", "fields": fields}) + "\n")
        print(name)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
