#!/usr/bin/env python3
"""Writes the game level, Quorvel/Meshfiles/level.dae (COLLADA 1.4.1, Y up, metres).

Run from the repository root:  python3 tools/make_level.py
Standard library only; the output is byte-identical from run to run.

Every piece is one node whose id and name equal its mesh name. The game uses
each node's own (local) matrix as the piece's placement, so all nodes are
direct children of the scene root and hold a plain translation. Vertex
positions are in the node's coordinates. Every mesh is a closed triangle mesh
with flat per-face normals and texture coordinates.

Layout (world coordinates; x to the right, y up, z towards the camera, which
rests at (4, 8, 34) looking at the origin):

  Ground      concrete slab, top at y = 0, 2 thick, x -13..13, z -9..9, with a
              4 x 3 pit in the middle (x -2..2, z -1..2) and a notch cut out
              of the front right corner (x 8..13, z 6..9). Every edge is open:
              a cube pushed off falls out of the level.
  Platform    back left: a deck 1.5 high (x -12.5..-8, z -8.5..-4) with a
              ramp down towards the middle (foot at x = -4).
  Platform2   back right: a deck 1.0 high (x 7..12, z -8.5..-5.5) with a ramp
              down towards the camera (foot at z = -3); a 1.0 drop at its back
              and sides.
  Wall        back middle, between the platforms: x -2.5..2.5, z -8.6..-8,
              1.4 high; the cubes bounce off it, back towards the pit.
  Blue, Red, Green, Yellow
              the cubes (edge 1.21) around the pit at (-4.5, -2), (4.5, -2),
              (-4.5, 3), (4.5, 3), resting on the ground (centre y = 0.605).
  Cylinder    an axle on the front (+z) face of each cube, relative to the
              cube: (0, 0, 0.85), axis along z; it spins about that axis.
  Cow         a low-poly cow in front of the axle, relative to it:
              (0, 0, 0.42); it spins like a propeller.
  Laser1      emitter on a post at the front left edge, centre (-12.5, 0.6, 5.5).
  Laserbeam1  red beam from the emitter along +x to x = 1.6 at y = 0.6,
              z = 5.5 (14 long): it cuts across the front left of the arena.
  FlameThrower
              burner grate on the ground at (9.5, 0, -1.9), in front of the
              ramp of Platform2: its fire column (x 8.7..10.3, z -2.9..-0.9)
              guards the middle of the ramp. Its node lies 0.64 below the
              ground, so that the fire, which the game starts 1 unit above
              the node, leaves the nozzle mouth (0.36 high).
  TestObject  a small box off the level at (0, 0.2, -12); loaded, never placed.
"""

import math
import os

OUTPUT = os.path.join("Quorvel", "Meshfiles", "level.dae")

CUBE_HALF = 0.605  # the cubes' physics boxes have this half extent
GROUND_TOP = 0.0
EMBED = 0.25  # solids standing on the ground reach this far into it


# ---------------------------------------------------------------------------
# small vector helpers

def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1],
            a[2] * b[0] - a[0] * b[2],
            a[0] * b[1] - a[1] * b[0])


def normalise(a):
    length = math.sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2])
    return (a[0] / length, a[1] / length, a[2] / length)


def fmt(value):
    """Fixed six-decimal formatting without trailing zeros; never '-0'."""
    text = "%.6f" % value
    text = text.rstrip("0").rstrip(".")
    if text in ("-0", ""):
        text = "0"
    return text


# ---------------------------------------------------------------------------
# texture coordinate rules

def box_uv(p, n, scale=1.0, offset=(0.0, 0.0, 0.0)):
    """Box projection along the face's dominant axis.

    The textures are uploaded with the image's top row at v = 0, so on the side
    faces v grows downwards (v follows -y) and the pictures stand upright; u
    runs to the right as seen from outside the face. Top faces show the image
    with its top towards the back (-z).
    """
    x, y, z = (p[0] - offset[0], p[1] - offset[1], p[2] - offset[2])
    ax, ay, az = abs(n[0]), abs(n[1]), abs(n[2])
    if ay >= ax and ay >= az:
        u, v = (x, z) if n[1] > 0 else (x, -z)
    elif ax >= az:
        u, v = (-z, -y) if n[0] > 0 else (z, -y)
    else:
        u, v = (x, -y) if n[2] > 0 else (-x, -y)
    return (u * scale, v * scale)


def face_uv(half):
    """Each face of a centred box of half extent `half` gets 0..1 in u and v."""
    def rule(p, n):
        u, v = box_uv(p, n)
        return ((u + half) / (2 * half), (v + half) / (2 * half))
    return rule


# ---------------------------------------------------------------------------
# mesh building

class Mesh:
    """A list of triangles (three positions each, counter-clockwise seen from
    outside) with one texture coordinate per corner."""

    def __init__(self):
        self.triangles = []  # (positions, uvs) per triangle

    def triangle(self, a, b, c, uv_rule):
        n = normalise(cross(sub(b, a), sub(c, a)))
        self.triangles.append(((a, b, c), tuple(uv_rule(p, n) for p in (a, b, c))))

    def quad(self, a, b, c, d, uv_rule):
        self.triangle(a, b, c, uv_rule)
        self.triangle(a, c, d, uv_rule)

    def box(self, lo, hi, uv_rule):
        self.frustum(lo, hi, hi[0] - lo[0], hi[2] - lo[2], uv_rule)

    def frustum(self, lo, hi, top_width, top_depth, uv_rule):
        """A closed block from y = lo[1] to hi[1] whose bottom is the rectangle
        lo..hi in x and z, and whose top is a rectangle of the given size
        centred above it (equal sizes give a box)."""
        x0, y0, z0 = lo
        x1, y1, z1 = hi
        cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
        tx0, tx1 = cx - top_width / 2, cx + top_width / 2
        tz0, tz1 = cz - top_depth / 2, cz + top_depth / 2
        b = [(x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1)]
        t = [(tx0, y1, tz0), (tx1, y1, tz0), (tx1, y1, tz1), (tx0, y1, tz1)]
        self.quad(t[0], t[3], t[2], t[1], uv_rule)  # top
        self.quad(b[0], b[1], b[2], b[3], uv_rule)  # bottom
        self.quad(b[3], b[2], t[2], t[3], uv_rule)  # +z
        self.quad(b[1], b[0], t[0], t[1], uv_rule)  # -z
        self.quad(b[2], b[1], t[1], t[2], uv_rule)  # +x
        self.quad(b[0], b[3], t[3], t[0], uv_rule)  # -x

    def prism(self, outline, to3d, near, far, uv_rule):
        """A closed prism: the convex outline (counter-clockwise in its own
        (s, t) plane, where s x t points from near to far) extruded from
        depth near to depth far. to3d(s, t, depth) gives the 3D point."""
        count = len(outline)
        front = [to3d(s, t, far) for s, t in outline]
        back = [to3d(s, t, near) for s, t in outline]
        for i in range(1, count - 1):
            self.triangle(front[0], front[i], front[i + 1], uv_rule)
            self.triangle(back[0], back[i + 1], back[i], uv_rule)
        for i in range(count):
            j = (i + 1) % count
            self.quad(back[i], back[j], front[j], front[i], uv_rule)

    def cylinder(self, radius, z0, z1, segments, uv_rule):
        """A closed cylinder around the z axis from z0 to z1."""
        ring = [(radius * math.cos(2 * math.pi * i / segments),
                 radius * math.sin(2 * math.pi * i / segments))
                for i in range(segments)]
        self.prism(ring, lambda s, t, d: (s, t, d), z0, z1, uv_rule)

    def translated(self, offset):
        """The mesh moved by offset, texture coordinates kept."""
        moved = Mesh()
        moved.triangles = [(tuple(add(p, offset) for p in ps), uvs)
                           for ps, uvs in self.triangles]
        return moved


def grid_slab(cells, cell_size, y0, y1, uv_rule):
    """A closed slab over a set of (i, j) grid cells: cell (i, j) covers
    x i..i+1 and z j..j+1 times cell_size. Shared edges get no walls, so the
    solid has no inner faces and the top has no T-junctions."""
    mesh = Mesh()
    for i, j in sorted(cells):
        x0, x1 = i * cell_size, (i + 1) * cell_size
        z0, z1 = j * cell_size, (j + 1) * cell_size
        mesh.quad((x0, y1, z0), (x0, y1, z1), (x1, y1, z1), (x1, y1, z0), uv_rule)
        mesh.quad((x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1), uv_rule)
        if (i, j + 1) not in cells:
            mesh.quad((x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1), uv_rule)
        if (i, j - 1) not in cells:
            mesh.quad((x1, y0, z0), (x0, y0, z0), (x0, y1, z0), (x1, y1, z0), uv_rule)
        if (i + 1, j) not in cells:
            mesh.quad((x1, y0, z1), (x1, y0, z0), (x1, y1, z0), (x1, y1, z1), uv_rule)
        if (i - 1, j) not in cells:
            mesh.quad((x0, y0, z0), (x0, y0, z1), (x0, y1, z1), (x0, y1, z0), uv_rule)
    return mesh


# ---------------------------------------------------------------------------
# the pieces; each returns (node translation, mesh in node coordinates)

def make_ground():
    pit = {(i, j) for i in range(-2, 2) for j in range(-1, 2)}
    notch = {(i, j) for i in range(8, 13) for j in range(6, 9)}
    cells = {(i, j) for i in range(-13, 13) for j in range(-9, 9)} - pit - notch
    origin = (0.0, GROUND_TOP - 1.0, 0.0)
    # concrete repeats every 4 units; world coordinates keep it seamless
    uv = lambda p, n: box_uv(add(p, origin), n, 0.25)
    return origin, grid_slab(cells, 1.0, -1.0, 1.0, uv)


def make_platform():
    # deck x -12.5..-8 at height 1.5, ramp down to the ground at x = -4,
    # extruded over z -8.5..-4; one convex outline, so one closed solid
    origin = (-8.25, 0.75, -6.25)
    outline = [(-12.5, -EMBED), (-4.0, -EMBED), (-4.0, 0.0), (-8.0, 1.5), (-12.5, 1.5)]
    local = [(x - origin[0], y - origin[1]) for x, y in outline]
    mesh = Mesh()
    mesh.prism(local, lambda s, t, d: (s, t, d), -8.5 - origin[2], -4.0 - origin[2],
               lambda p, n: box_uv(add(p, origin), n, 0.5))
    return origin, mesh


def make_platform2():
    # deck z -8.5..-5.5 at height 1.0, ramp down to the ground at z = -3,
    # extruded over x 7..12; outline in (z, y) seen from -x, extruded along +x
    origin = (9.5, 0.5, -5.75)
    outline = [(-3.0, -EMBED), (-8.5, -EMBED), (-8.5, 1.0), (-5.5, 1.0), (-3.0, 0.0)]
    local = [(z - origin[2], y - origin[1]) for z, y in outline]
    mesh = Mesh()
    mesh.prism(local, lambda s, t, d: (d, t, s), 7.0 - origin[0], 12.0 - origin[0],
               lambda p, n: box_uv(add(p, origin), n, 0.5))
    return origin, mesh


def make_wall():
    origin = (0.0, 0.6, -8.3)
    mesh = Mesh()
    # bricks: one texture repeat per 2 units
    mesh.box((-2.5, -EMBED - 0.6, -0.3), (2.5, 0.8, 0.3),
             lambda p, n: box_uv(add(p, origin), n, 0.5))
    return origin, mesh


def make_cube():
    mesh = Mesh()
    h = CUBE_HALF
    mesh.box((-h, -h, -h), (h, h, h), face_uv(h))
    return mesh


def make_cylinder():
    mesh = Mesh()
    mesh.cylinder(0.15, -0.25, 0.25, 16, lambda p, n: box_uv(p, n, 2.0))
    return (0.0, 0.0, 0.85), mesh


# The cow texture is an atlas: black-and-white hide in the upper three quarters
# (v 0..0.75), then four flat swatches across the bottom quarter.
HIDE = "hide"
SWATCH = {
    "pink": (0.125, 0.875),
    "horn": (0.375, 0.875),
    "black": (0.625, 0.875),
    "white": (0.875, 0.875),
}


def cow_uv(part):
    if part == HIDE:
        def rule(p, n):
            u, v = box_uv(p, n)
            return ((u + 0.6) / 1.2, (v + 0.6) / 1.2 * 0.72 + 0.01)
        return rule
    centre = SWATCH[part]

    def swatch(p, n):
        # a hint of variation keeps the channel from being one constant value
        u, v = box_uv(p, n)
        return (centre[0] + u * 0.05, centre[1] + v * 0.05)
    return swatch


def make_cow():
    """A low-poly cow about 0.95 long, side on to +z, centred on its spin axis
    (the node's z axis): body along x, head and snout at +x, legs down."""
    parts = []  # (lo, hi, texture part, top size or None)

    def block(lo, hi, part, top=None):
        parts.append((lo, hi, part, top))

    block((-0.30, -0.08, -0.15), (0.26, 0.22, 0.15), HIDE)              # body
    block((0.20, 0.00, -0.09), (0.30, 0.24, 0.09), HIDE)                # neck
    block((0.28, 0.06, -0.10), (0.46, 0.30, 0.10), "white")             # head
    block((0.46, 0.06, -0.09), (0.54, 0.19, 0.09), "pink")              # snout
    block((0.53, 0.13, -0.06), (0.55, 0.16, -0.02), "black")            # nostrils
    block((0.53, 0.13, 0.02), (0.55, 0.16, 0.06), "black")
    block((0.37, 0.21, 0.10), (0.41, 0.25, 0.11), "black")              # eyes
    block((0.37, 0.21, -0.11), (0.41, 0.25, -0.10), "black")
    block((0.30, 0.24, 0.10), (0.35, 0.27, 0.19), "black")              # ears
    block((0.30, 0.24, -0.19), (0.35, 0.27, -0.10), "black")
    block((0.31, 0.30, 0.04), (0.36, 0.40, 0.09), "horn", (0.025, 0.025))   # horns
    block((0.31, 0.30, -0.09), (0.36, 0.40, -0.04), "horn", (0.025, 0.025))
    for x in (-0.24, 0.16):                                             # legs, hooves
        for z in (-0.09, 0.09):
            block((x - 0.045, -0.30, z - 0.045), (x + 0.045, -0.06, z + 0.045), "white")
            block((x - 0.05, -0.35, z - 0.05), (x + 0.05, -0.30, z + 0.05), "black")
    block((-0.18, -0.13, -0.07), (-0.04, -0.08, 0.07), "pink")          # udder
    block((-0.345, -0.06, -0.015), (-0.30, 0.20, 0.015), HIDE)          # tail
    block((-0.36, -0.13, -0.03), (-0.33, -0.06, 0.03), "black")         # tail tuft
    block((-0.03, -0.03, -0.27), (0.03, 0.03, -0.15), "black")          # pin onto the axle

    shift = (-0.09, -0.02, 0.0)  # centres the cow (x -0.36..0.55) on its spin axis
    mesh = Mesh()
    for lo, hi, part, top in parts:
        lo = add(lo, shift)
        hi = add(hi, shift)
        if top is None:
            mesh.box(lo, hi, cow_uv(part))
        else:
            mesh.frustum(lo, hi, top[0], top[1], cow_uv(part))
    return (0.0, 0.0, 0.42), mesh


LASER_ORIGIN = (-12.5, 0.6, 5.5)
BEAM_END_X = 1.6


def make_laser():
    mesh = Mesh()
    uv = lambda p, n: box_uv(p, n, 2.0)
    mesh.box((-0.1, -0.1, -0.1), (0.1, 0.1, 0.1), uv)                   # emitter head
    mesh.box((0.1, -0.04, -0.04), (0.13, 0.04, 0.04), uv)               # lens
    mesh.box((-0.04, -0.6 - EMBED, -0.04), (0.04, -0.1, 0.04), uv)      # post
    mesh.box((-0.12, -0.6, -0.12), (0.12, -0.55, 0.12), uv)             # foot
    return LASER_ORIGIN, mesh


def make_laserbeam():
    start = LASER_ORIGIN[0] + 0.1
    half_length = (BEAM_END_X - start) / 2
    origin = (start + half_length, LASER_ORIGIN[1], LASER_ORIGIN[2])
    w = 0.03

    def uv(p, n):
        # the glow runs along the beam: u along its length, v across each face
        u = p[0] / 2.0
        if abs(n[0]) > 0.5:
            return ((p[1] + w) / (2 * w), (p[2] + w) / (2 * w))
        across = p[2] if abs(n[1]) > 0.5 else p[1]
        return (u, (across + w) / (2 * w))

    mesh = Mesh()
    mesh.box((-half_length, -w, -w), (half_length, w, w), uv)
    return origin, mesh


FIRE_SPAWN_HEIGHT = 1.0  # the game starts its fire particles this high above the node origin
NOZZLE_TOP = 0.36        # the burner's nozzle mouth, above the ground


def make_flamethrower():
    mesh = Mesh()
    uv = lambda p, n: box_uv(p, n, 0.6)
    mesh.box((-0.8, 0.0, -1.0), (0.8, 0.06, 1.0), uv)                   # base plate
    for x in (-0.6, -0.3, 0.3, 0.6):                                    # grate bars
        mesh.box((x - 0.05, 0.06, -0.95), (x + 0.05, 0.14, 0.95), uv)
    mesh.box((-0.8, 0.06, -1.0), (0.8, 0.16, -0.9), uv)                 # rim
    mesh.box((-0.8, 0.06, 0.9), (0.8, 0.16, 1.0), uv)
    mesh.frustum((-0.22, 0.06, -0.22), (0.22, 0.30, 0.22), 0.3, 0.3, uv)   # nozzle
    mesh.box((-0.12, 0.30, -0.12), (0.12, NOZZLE_TOP, 0.12), uv)        # nozzle mouth
    # The node sits below the ground so that the spawn point of the fire is the nozzle mouth;
    # the vertices are raised by as much, so the burner still stands on the ground (its texture
    # coordinates are those of the unshifted burner).
    drop = FIRE_SPAWN_HEIGHT - NOZZLE_TOP
    mesh.triangles = [(tuple((x, y + drop, z) for x, y, z in ps), uvs) for ps, uvs in mesh.triangles]
    return (9.5, GROUND_TOP - drop, -1.9), mesh


def make_test_object():
    mesh = Mesh()
    mesh.box((-0.2, -0.2, -0.2), (0.2, 0.2, 0.2), face_uv(0.2))
    return (0.0, 0.2, -12.0), mesh


def level_nodes():
    """(name, translation, mesh) in the order the file lists them."""
    cube = make_cube()
    cube_y = GROUND_TOP + CUBE_HALF
    nodes = [("Ground",) + make_ground(),
             ("Platform",) + make_platform(),
             ("Platform2",) + make_platform2(),
             ("Wall",) + make_wall(),
             ("Blue", (-4.5, cube_y, -2.0), cube),
             ("Red", (4.5, cube_y, -2.0), cube),
             ("Green", (-4.5, cube_y, 3.0), cube),
             ("Yellow", (4.5, cube_y, 3.0), cube),
             ("Cylinder",) + make_cylinder(),
             ("Cow",) + make_cow(),
             ("Laser1",) + make_laser(),
             ("Laserbeam1",) + make_laserbeam(),
             ("FlameThrower",) + make_flamethrower(),
             ("TestObject",) + make_test_object()]
    return nodes


# ---------------------------------------------------------------------------
# COLLADA writing

def indexed(values):
    """Distinct values in first-seen order and the index of every input value."""
    table, order, indices = {}, [], []
    for value in values:
        key = tuple(fmt(c) for c in value)
        if key not in table:
            table[key] = len(order)
            order.append(key)
        indices.append(table[key])
    return order, indices


def float_source(out, source_id, rows, params):
    flat = [c for row in rows for c in row]
    out.append('        <source id="%s">' % source_id)
    out.append('          <float_array id="%s-array" count="%d">%s</float_array>'
               % (source_id, len(flat), " ".join(flat)))
    out.append('          <technique_common>')
    out.append('            <accessor source="#%s-array" count="%d" stride="%d">'
               % (source_id, len(rows), len(params)))
    for param in params:
        out.append('              <param name="%s" type="float"/>' % param)
    out.append('            </accessor>')
    out.append('          </technique_common>')
    out.append('        </source>')


def write_geometry(out, name, mesh):
    positions, normals, uvs = [], [], []
    for ps, tri_uvs in mesh.triangles:
        n = normalise(cross(sub(ps[1], ps[0]), sub(ps[2], ps[0])))
        for p, uv in zip(ps, tri_uvs):
            positions.append(p)
            normals.append(n)
            uvs.append(uv)
    pos_rows, pos_idx = indexed(positions)
    nor_rows, nor_idx = indexed(normals)
    uv_rows, uv_idx = indexed(uvs)

    out.append('    <geometry id="%s-mesh" name="%s">' % (name, name))
    out.append('      <mesh>')
    float_source(out, name + "-positions", pos_rows, "XYZ")
    float_source(out, name + "-normals", nor_rows, "XYZ")
    float_source(out, name + "-map", uv_rows, "ST")
    out.append('        <vertices id="%s-vertices">' % name)
    out.append('          <input semantic="POSITION" source="#%s-positions"/>' % name)
    out.append('        </vertices>')
    out.append('        <triangles material="LevelMaterial" count="%d">' % len(mesh.triangles))
    out.append('          <input semantic="VERTEX" source="#%s-vertices" offset="0"/>' % name)
    out.append('          <input semantic="NORMAL" source="#%s-normals" offset="1"/>' % name)
    out.append('          <input semantic="TEXCOORD" source="#%s-map" offset="2" set="0"/>' % name)
    corners = ["%d %d %d" % c for c in zip(pos_idx, nor_idx, uv_idx)]
    out.append('          <p>%s</p>' % " ".join(corners))
    out.append('        </triangles>')
    out.append('      </mesh>')
    out.append('    </geometry>')


def write_node(out, name, translation):
    # COLLADA matrices are written row by row; the translation is the last column
    x, y, z = translation
    matrix = [1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z, 0, 0, 0, 1]
    out.append('      <node id="%s" name="%s" type="NODE">' % (name, name))
    out.append('        <matrix sid="transform">%s</matrix>' % " ".join(fmt(v) for v in matrix))
    out.append('        <instance_geometry url="#%s-mesh" name="%s">' % (name, name))
    out.append('          <bind_material>')
    out.append('            <technique_common>')
    out.append('              <instance_material symbol="LevelMaterial" target="#LevelMaterial"/>')
    out.append('            </technique_common>')
    out.append('          </bind_material>')
    out.append('        </instance_geometry>')
    out.append('      </node>')


def build_document(nodes):
    out = ['<?xml version="1.0" encoding="utf-8"?>',
           '<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">',
           '  <asset>',
           '    <contributor>',
           '      <authoring_tool>Quorvel tools/make_level.py</authoring_tool>',
           '    </contributor>',
           '    <created>2024-01-01T00:00:00</created>',
           '    <modified>2024-01-01T00:00:00</modified>',
           '    <unit name="meter" meter="1"/>',
           '    <up_axis>Y_UP</up_axis>',
           '  </asset>',
           '  <library_effects>',
           '    <effect id="LevelMaterial-effect">',
           '      <profile_COMMON>',
           '        <technique sid="common">',
           '          <lambert>',
           '            <diffuse><color sid="diffuse">0.8 0.8 0.8 1</color></diffuse>',
           '          </lambert>',
           '        </technique>',
           '      </profile_COMMON>',
           '    </effect>',
           '  </library_effects>',
           '  <library_materials>',
           '    <material id="LevelMaterial" name="LevelMaterial">',
           '      <instance_effect url="#LevelMaterial-effect"/>',
           '    </material>',
           '  </library_materials>',
           '  <library_geometries>']
    for name, _, mesh in nodes:
        write_geometry(out, name, mesh)
    out.append('  </library_geometries>')
    out.append('  <library_visual_scenes>')
    out.append('    <visual_scene id="Scene" name="Scene">')
    for name, translation, _ in nodes:
        write_node(out, name, translation)
    out.append('    </visual_scene>')
    out.append('  </library_visual_scenes>')
    out.append('  <scene>')
    out.append('    <instance_visual_scene url="#Scene"/>')
    out.append('  </scene>')
    out.append('</COLLADA>')
    return "\n".join(out) + "\n"


def main():
    if not os.path.isdir(os.path.join("Quorvel", "Meshfiles")):
        os.makedirs(os.path.join("Quorvel", "Meshfiles"))
    text = build_document(level_nodes())
    with open(OUTPUT, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    print("wrote %s (%d bytes)" % (OUTPUT, len(text.encode("utf-8"))))


if __name__ == "__main__":
    main()
