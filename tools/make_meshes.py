#!/usr/bin/env python3
"""Builds the game's models as OBJ files in assets/meshes/: the plane (fuselage, wings, tail, cockpit),
its propeller, the selection ring, the parachute, the landing pad, a coin and three obstacles.

Models are made of a few solids (boxes, tapered prisms, discs, domes) with one flat normal per face
and a colour per vertex ("v x y z r g b"). The renderer multiplies the vertex colour by the material
colour, so white parts take the plane's colour and dark parts stay dark in every colour.
Coordinates are right-handed with y up and z forward, as OBJ files are; the loader mirrors x.

    python3 tools/make_meshes.py [OUTPUT_DIR]
"""
import math
import os
import random
import sys


class Model:
    def __init__(self):
        self.v, self.n, self.f = [], [], []

    def tri(self, a, b, c, colour):
        """One triangle, counter-clockwise seen from outside."""
        ux, uy, uz = (b[i] - a[i] for i in range(3))
        vx, vy, vz = (c[i] - a[i] for i in range(3))
        nx, ny, nz = uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx
        length = math.sqrt(nx * nx + ny * ny + nz * nz)
        if length < 1e-12:
            return
        self.n.append((nx / length, ny / length, nz / length))
        base = len(self.v)
        for p in (a, b, c):
            self.v.append((p, colour))
        self.f.append((base + 1, base + 2, base + 3, len(self.n)))

    def quad(self, a, b, c, d, colour):
        self.tri(a, b, c, colour)
        self.tri(a, c, d, colour)

    def write(self, path, comment):
        with open(path, "w") as out:
            out.write("# %s\n# made by tools/make_meshes.py\n" % comment)
            for (x, y, z), (r, g, b) in self.v:
                out.write("v %.4f %.4f %.4f %.3f %.3f %.3f\n" % (x, y, z, r, g, b))
            for x, y, z in self.n:
                out.write("vn %.4f %.4f %.4f\n" % (x, y, z))
            for a, b, c, n in self.f:
                out.write("f %d//%d %d//%d %d//%d\n" % (a, n, b, n, c, n))


def box(m, cx, cy, cz, sx, sy, sz, colour):
    x0, x1, y0, y1, z0, z1 = cx - sx / 2, cx + sx / 2, cy - sy / 2, cy + sy / 2, cz - sz / 2, cz + sz / 2
    m.quad((x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1), colour)  # front +z
    m.quad((x1, y0, z0), (x0, y0, z0), (x0, y1, z0), (x1, y1, z0), colour)  # back
    m.quad((x1, y0, z1), (x1, y0, z0), (x1, y1, z0), (x1, y1, z1), colour)  # +x
    m.quad((x0, y0, z0), (x0, y0, z1), (x0, y1, z1), (x0, y1, z0), colour)  # -x
    m.quad((x0, y1, z1), (x1, y1, z1), (x1, y1, z0), (x0, y1, z0), colour)  # top
    m.quad((x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1), colour)  # bottom


def loft_z(m, rings, sides, colour_of, cap_back=True, cap_front=True):
    """A tube along z through rings (z, radius, y offset, squash); closed at both ends."""
    pts = []
    for z, r, yo, sq in rings:
        ring = []
        for k in range(sides):
            a = 2 * math.pi * (k + 0.5) / sides
            ring.append((r * math.cos(a), yo + r * sq * math.sin(a), z))
        pts.append(ring)
    for i in range(len(pts) - 1):
        for k in range(sides):
            k1 = (k + 1) % sides
            m.quad(pts[i][k], pts[i][k1], pts[i + 1][k1], pts[i + 1][k], colour_of(i))
    if cap_back:
        c = (0, rings[0][2], rings[0][0])
        for k in range(sides):
            m.tri(c, pts[0][(k + 1) % sides], pts[0][k], colour_of(0))
    if cap_front:
        c = (0, rings[-1][2], rings[-1][0])
        last = len(pts) - 1
        for k in range(sides):
            m.tri(c, pts[last][k], pts[last][(k + 1) % sides], colour_of(last - 1))


def wing(m, span, root_z0, root_z1, tip_z0, tip_z1, y, thick, dihedral, colour, tip_colour):
    """A tapered flat wing from x=-span to x=+span; the tips rise by `dihedral`."""
    for side in (-1, 1):
        rx, tx = 0.0, side * span
        ty = y + dihedral
        top = [(rx, y + thick / 2, root_z0), (rx, y + thick / 2, root_z1), (tx, ty + thick / 2, tip_z1), (tx, ty + thick / 2, tip_z0)]
        bot = [(p[0], p[1] - thick, p[2]) for p in top]
        if side < 0:
            top = [top[0], top[3], top[2], top[1]]
            bot = [bot[0], bot[3], bot[2], bot[1]]
        m.quad(top[0], top[1], top[2], top[3], colour)
        m.quad(bot[3], bot[2], bot[1], bot[0], colour)
        for i in range(4):
            j = (i + 1) % 4
            c = tip_colour if (i == 1 or i == 2) and abs(top[i][0]) + abs(top[j][0]) > span * 1.5 else colour
            m.quad(top[j], top[i], bot[i], bot[j], c)


WHITE = (1, 1, 1)
LIGHT = (0.92, 0.92, 0.92)
DARK = (0.16, 0.18, 0.22)
GLASS = (0.25, 0.45, 0.6)
METAL = (0.55, 0.57, 0.6)


def plane():
    m = Model()
    # Fuselage: round in the middle, thin at the tail, a cowling at the nose.
    rings = [(-0.62, 0.05, 0.06, 1.0), (-0.3, 0.1, 0.03, 1.0), (0.05, 0.14, 0.0, 1.0), (0.34, 0.14, 0.0, 1.0),
             (0.46, 0.12, 0.0, 1.0), (0.55, 0.09, 0.0, 1.0)]
    loft_z(m, rings, 10, lambda i: LIGHT if i >= 4 else WHITE)
    # Cockpit.
    box(m, 0, 0.13, 0.12, 0.16, 0.1, 0.26, GLASS)
    # Main wings with darker tips, a horizontal tail and a fin.
    wing(m, 0.68, -0.06, 0.24, 0.02, 0.2, -0.02, 0.04, 0.05, WHITE, DARK)
    wing(m, 0.28, -0.62, -0.46, -0.6, -0.5, 0.05, 0.03, 0.01, WHITE, DARK)
    box(m, 0, 0.2, -0.55, 0.025, 0.28, 0.14, WHITE)
    # Wheels under the wings.
    for x in (-0.18, 0.18):
        box(m, x, -0.19, 0.16, 0.04, 0.09, 0.09, DARK)
        box(m, x * 0.7, -0.12, 0.16, 0.02, 0.1, 0.02, DARK)
    return m


def propeller():
    m = Model()
    loft_z(m, [(-0.03, 0.045, 0, 1), (0.02, 0.045, 0, 1), (0.07, 0.005, 0, 1)], 8, lambda i: METAL)
    for a in (0, math.pi):
        ca, sa = math.cos(a), math.sin(a)
        # A blade: a thin slab twisted a little, wider at the middle.
        pts = []
        for r, w in ((0.03, 0.03), (0.16, 0.05), (0.3, 0.02)):
            pts.append(((ca * r - sa * w, sa * r + ca * w), (ca * r + sa * w, sa * r - ca * w)))
        for i in range(len(pts) - 1):
            (a0, b0), (a1, b1) = pts[i], pts[i + 1]
            for z, flip in ((0.012, False), (-0.012, True)):
                q = [(a0[0], a0[1], z), (b0[0], b0[1], z), (b1[0], b1[1], z), (a1[0], a1[1], z)]
                if flip:
                    q.reverse()
                m.quad(*q, DARK)
    return m


def ring(radius=0.95, width=0.12, segments=48, height=0.04):
    m = Model()
    r0, r1 = radius - width / 2, radius + width / 2
    for k in range(segments):
        a0, a1 = 2 * math.pi * k / segments, 2 * math.pi * (k + 1) / segments
        p = lambda r, a, y: (r * math.cos(a), y, r * math.sin(a))
        m.quad(p(r0, a1, height), p(r1, a1, height), p(r1, a0, height), p(r0, a0, height), WHITE)
        m.quad(p(r1, a0, 0), p(r1, a1, 0), p(r1, a1, height), p(r1, a0, height), WHITE)
        m.quad(p(r0, a1, 0), p(r0, a0, 0), p(r0, a0, height), p(r0, a1, height), WHITE)
    # Four arrow heads pointing outwards, so the ring reads as "this one" and turns visibly.
    for k in range(4):
        a = math.pi / 2 * k + math.pi / 4
        c, s = math.cos(a), math.sin(a)
        t = (-s, c)
        base, tip, half = r1 + 0.04, r1 + 0.22, 0.1
        A = (c * base + t[0] * half, height, s * base + t[1] * half)
        B = (c * base - t[0] * half, height, s * base - t[1] * half)
        C = (c * tip, height, s * tip)
        m.tri(A, C, B, WHITE)
    return m


def parachute(radius=0.8, height=0.5, segments=12, rings=4):
    m = Model()
    red, white = (0.95, 0.3, 0.25), WHITE
    # A dome, striped by panel, open underneath (its inside is the same colours).
    def p(i, k):
        phi = (math.pi / 2) * (i / rings)
        a = 2 * math.pi * k / segments
        r = radius * math.sin(phi) if i else 0.0
        return (r * math.cos(a), height * math.cos(phi) + 0.9, r * math.sin(a))
    for i in range(rings):
        for k in range(segments):
            colour = red if k % 2 == 0 else white
            a, b, c, d = p(i, k), p(i, k + 1), p(i + 1, k + 1), p(i + 1, k)
            # One side only: faces are drawn from both sides, and a second copy would flicker.
            m.quad(a, b, c, d, colour) if i else m.tri(a, c, d, colour)
    # Lines from the rim to the load, and the load itself.
    for k in range(0, segments, 3):
        rx, ry, rz = p(rings, k)
        for dx, dz in ((0.01, 0), (0, 0.01)):
            m.quad((rx - dx, ry, rz - dz), (rx + dx, ry, rz + dz), (dx, 0.12, dz), (-dx, 0.12, -dz), DARK)
    box(m, 0, 0.05, 0, 0.16, 0.16, 0.16, (0.75, 0.55, 0.3))
    return m


def disc(m, radius, y0, y1, segments, top, side):
    for k in range(segments):
        a0, a1 = 2 * math.pi * k / segments, 2 * math.pi * (k + 1) / segments
        p = lambda r, a, y: (r * math.cos(a), y, r * math.sin(a))
        m.tri((0, y1, 0), p(radius, a1, y1), p(radius, a0, y1), top)
        m.tri((0, y0, 0), p(radius, a0, y0), p(radius, a1, y0), top)
        m.quad(p(radius, a0, y0), p(radius, a1, y0), p(radius, a1, y1), p(radius, a0, y1), side)


def pad():
    """A landing pad: a pale concrete slab with a darker rim; the coloured mark lies on top."""
    m = Model()
    disc(m, 1.05, -0.06, 0.0, 32, (0.85, 0.86, 0.88), (0.55, 0.57, 0.6))
    disc(m, 1.15, -0.07, -0.03, 32, (0.45, 0.47, 0.5), (0.45, 0.47, 0.5))
    return m


def coin():
    """Upright, facing z, with a raised rim; white and light grey, so the material gives its gold."""
    m = Model()
    gold, rim = WHITE, (0.82, 0.78, 0.7)
    segments = 24
    for k in range(segments):
        a0, a1 = 2 * math.pi * k / segments, 2 * math.pi * (k + 1) / segments
        p = lambda r, a, z: (r * math.cos(a), r * math.sin(a), z)
        for z, flip in ((0.05, False), (-0.05, True)):
            inner = [(0, 0, z * 0.8), p(0.22, a0, z * 0.8), p(0.22, a1, z * 0.8)]
            outer = [p(0.22, a0, z * 0.8), p(0.3, a0, z), p(0.3, a1, z), p(0.22, a1, z * 0.8)]
            if flip:
                inner.reverse()
                outer.reverse()
            m.tri(*inner, gold)
            m.quad(*outer, rim)
        m.quad(p(0.3, a1, -0.05), p(0.3, a0, -0.05), p(0.3, a0, 0.05), p(0.3, a1, 0.05), rim)
    return m


def rock(seed=3):
    """A lumpy boulder: a low sphere pushed in and out at random, one light grey per face (the material
    gives the stone's colour)."""
    m = Model()
    rng = random.Random(seed)
    lat, lon = 6, 9
    bump = [[0.8 + 0.3 * rng.random() for _ in range(lon)] for _ in range(lat + 1)]
    def p(i, k):
        phi = math.pi * i / lat
        a = 2 * math.pi * k / lon
        r = 0.55 * bump[i][k % lon]
        return (r * math.sin(phi) * math.cos(a), 0.45 * r * math.cos(phi) / 0.55 + 0.0, r * math.sin(phi) * math.sin(a))
    for i in range(lat):
        for k in range(lon):
            g = 0.8 + 0.2 * rng.random()
            colour = (g, g * 0.97, g * 0.92)
            a, b, c, d = p(i, k), p(i, k + 1), p(i + 1, k + 1), p(i + 1, k)
            if i == 0:
                m.tri(a, c, d, colour)
            elif i == lat - 1:
                m.tri(a, b, d, colour)
            else:
                m.quad(a, b, c, d, colour)
    # Faces were listed clockwise seen from outside: turn them round.
    m.f = [(a, c, b, n) for a, b, c, n in m.f]
    m.n = [(-x, -y, -z) for x, y, z in m.n]
    return m


def tree():
    m = Model()
    loft_z_y(m, [(-0.5, 0.09), (-0.1, 0.08)], 6, (0.5, 0.33, 0.2))
    for y0, r, h in ((-0.25, 0.5, 0.55), (0.05, 0.4, 0.5), (0.32, 0.28, 0.4)):
        cone_y(m, y0, r, h, 8, (0.25, 0.62, 0.3))
    return m


def tower():
    """A banded mast filling the unit cylinder (y -0.5..0.5, radius 0.5) with a dark cap; light and darker
    bands, the material gives the colour."""
    m = Model()
    bands = 6
    for i in range(bands):
        y0 = -0.5 + i * 0.92 / bands
        y1 = -0.5 + (i + 1) * 0.92 / bands
        frustum_y(m, y0, y1, 0.5 - 0.02 * i, 0.5 - 0.02 * (i + 1), 12, WHITE if i % 2 == 0 else (0.62, 0.62, 0.66))
    frustum_y(m, 0.42, 0.5, 0.38, 0.3, 12, DARK)
    return m


def frustum_y(m, y0, y1, r0, r1, sides, colour):
    for k in range(sides):
        a0, a1 = 2 * math.pi * k / sides, 2 * math.pi * (k + 1) / sides
        p = lambda r, a, y: (r * math.cos(a), y, r * math.sin(a))
        m.quad(p(r0, a1, y0), p(r0, a0, y0), p(r1, a0, y1), p(r1, a1, y1), colour)
        m.tri((0, y1, 0), p(r1, a1, y1), p(r1, a0, y1), colour)
        m.tri((0, y0, 0), p(r0, a0, y0), p(r0, a1, y0), colour)


def cone_y(m, y0, r, h, sides, colour):
    for k in range(sides):
        a0, a1 = 2 * math.pi * k / sides, 2 * math.pi * (k + 1) / sides
        p = lambda a: (r * math.cos(a), y0, r * math.sin(a))
        m.tri(p(a1), p(a0), (0, y0 + h, 0), colour)
        m.tri((0, y0, 0), p(a0), p(a1), colour)


def loft_z_y(m, rings, sides, colour):
    (y0, r0), (y1, r1) = rings[0], rings[-1]
    frustum_y(m, y0, y1, r0, r1, sides, colour)


MODELS = {
    "Plane.obj": ("a small propeller plane, nose along +z", plane),
    "Propeller.obj": ("two blades and a spinner, turning about z", propeller),
    "SelectionRing.obj": ("a flat ring with four arrow heads", ring),
    "Parachute.obj": ("a striped canopy, its lines and the load", parachute),
    "Pad.obj": ("a round landing pad", pad),
    "Coin.obj": ("an upright gold coin", coin),
    "Rock.obj": ("a boulder", rock),
    "Tree.obj": ("a fir tree", tree),
    "Tower.obj": ("a striped mast", tower),
}


def main(argv):
    out = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets", "meshes")
    os.makedirs(out, exist_ok=True)
    for name, (comment, make) in sorted(MODELS.items()):
        m = make()
        m.write(os.path.join(out, name), comment)
        print("%s  %d triangles" % (name, len(m.f)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
