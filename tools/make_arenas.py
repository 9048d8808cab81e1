#!/usr/bin/env python3
"""Writes every arena described in tools/arenas/ into Quorvel/Arenas/<name>/.

Run from the repository root:  python3 tools/make_arenas.py [--out FOLDER]
(--out writes the arena folders there instead; a test compares them with the committed ones.)
(make assets runs it, then imports each arena's level into its mesh cache.)
Standard library only; the output is byte-identical from run to run.

One description per arena, tools/arenas/<name>.json, holds:

  about       one line on the arena's character (written to arena.txt)
  Ground, Platform, Platform2, Wall
              the pieces every arena has, each a list of solids (below)
  pieces      the arena's own further pieces: name, texture (a file of
              Quorvel/Texturefiles/) and solids; the game builds them from
              arena.txt without knowing their names
  starts      the four cubes' start places (Blue, Red, Green, Yellow) as
              x, floor height, z: the cube rests on the floor there
  laser       the emitter's centre ("at", 0.6 above its floor), the beam's
              direction ("axis": +x, -x, +z or -z) and its length
  flame       the burner's place on the floor: x, floor height, z

Solids, in world coordinates:
  {"box": [x0, y0, z0, x1, y1, z1]}
  {"slab": [[x0, z0, x1, z1], ...], "holes": [[x0, z0, x1, z1], ...], "y": [y0, y1]}
              a slab over whole unit cells: the rectangles less the holes
  {"ramp": [x0, z0, x1, z1], "rise": "+x", "y": [low, high]}
              a wedge over the rectangle, rising towards the given side

Each arena folder gets level.dae (the same nodes, cubes, ornaments and traps
as the game's own level, from tools/make_level.py), arena.txt and an empty
protoBinaries/ folder for the import to fill.
"""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_level as level  # noqa: E402

DESCRIPTIONS = os.path.join("tools", "arenas")
OUTPUT = os.path.join("Quorvel", "Arenas")
EMBED = level.EMBED

# The textures of the pieces every arena has; the game gives them the same.
FIXED_PIECES = ["Ground", "Platform", "Platform2", "Wall"]
TEXTURE_SCALE = {"Ground": 0.25}


def world_uv(scale):
    return lambda p, n: level.box_uv(p, n, scale)


def ramp_outline(foot, top, low, high):
    """The wedge's side outline in (along, height): the foot at `foot`, the
    high end at `top`."""
    return [(foot, low - EMBED), (top, low - EMBED), (top, high), (foot, low)]


def signed_area(outline):
    area = 0.0
    for i, (s0, t0) in enumerate(outline):
        s1, t1 = outline[(i + 1) % len(outline)]
        area += s0 * t1 - s1 * t0
    return area / 2


def add_solid(mesh, solid, uv):
    if "box" in solid:
        x0, y0, z0, x1, y1, z1 = solid["box"]
        mesh.box((x0, y0, z0), (x1, y1, z1), uv)
    elif "slab" in solid:
        cells = set()
        for x0, z0, x1, z1 in solid["slab"]:
            cells |= {(i, j) for i in range(x0, x1) for j in range(z0, z1)}
        for x0, z0, x1, z1 in solid.get("holes", []):
            cells -= {(i, j) for i in range(x0, x1) for j in range(z0, z1)}
        y0, y1 = solid["y"]
        slab = level.grid_slab(cells, 1.0, y0, y1, uv)
        mesh.triangles.extend(slab.triangles)
    elif "ramp" in solid:
        x0, z0, x1, z1 = solid["ramp"]
        low, high = solid["y"]
        rise = solid["rise"]
        if rise[1] == "x":
            foot, top = (x0, x1) if rise[0] == "+" else (x1, x0)
            outline = ramp_outline(foot, top, low, high)
            # (s, t, depth) = (x, y, z): the outline runs counter-clockwise
            if signed_area(outline) < 0:
                outline.reverse()
            mesh.prism(outline, lambda s, t, d: (s, t, d), z0, z1, uv)
        else:
            foot, top = (z0, z1) if rise[0] == "+" else (z1, z0)
            outline = ramp_outline(foot, top, low, high)
            # (depth, t, s) = (x, y, z): the outline runs clockwise
            if signed_area(outline) > 0:
                outline.reverse()
            mesh.prism(outline, lambda s, t, d: (d, t, s), x0, x1, uv)
    else:
        raise ValueError("unknown solid %r" % (solid,))


def piece(solids, scale):
    """(node translation, mesh in node coordinates): the node lies at the
    centre of the solids' bounds."""
    mesh = level.Mesh()
    for solid in solids:
        add_solid(mesh, solid, world_uv(scale))
    points = [p for ps, _ in mesh.triangles for p in ps]
    origin = tuple(round((min(p[k] for p in points) + max(p[k] for p in points)) / 2, 3) for k in range(3))
    return origin, mesh.translated(tuple(-c for c in origin))


# Rotations about y that turn +x into each beam direction.
AXES = {
    "+x": lambda p: (p[0], p[1], p[2]),
    "-x": lambda p: (-p[0], p[1], -p[2]),
    "+z": lambda p: (-p[2], p[1], p[0]),
    "-z": lambda p: (p[2], p[1], -p[0]),
}


def turned(mesh, turn):
    out = level.Mesh()
    out.triangles = [(tuple(turn(p) for p in ps), uvs) for ps, uvs in mesh.triangles]
    return out


def laser_nodes(laser):
    at = tuple(laser["at"])
    turn = AXES[laser["axis"]]
    _, emitter = level.make_laser()
    length = laser["length"]
    w = 0.03

    def uv(p, n):
        # the glow runs along the beam: u along its length, v across each face
        if abs(n[0]) > 0.5:
            return ((p[1] + w) / (2 * w), (p[2] + w) / (2 * w))
        across = p[2] if abs(n[1]) > 0.5 else p[1]
        return (p[0] / 2.0, (across + w) / (2 * w))

    beam = level.Mesh()
    beam.box((-length / 2, -w, -w), (length / 2, w, w), uv)
    centre = turn((0.1 + length / 2, 0.0, 0.0))
    beam_origin = tuple(round(a + c, 4) for a, c in zip(at, centre))
    return [("Laser1", at, turned(emitter, turn)), ("Laserbeam1", beam_origin, turned(beam, turn))]


def arena_nodes(description):
    """(name, translation, mesh) in the order the file lists them."""
    nodes = []
    for name in FIXED_PIECES:
        nodes.append((name,) + piece(description[name], TEXTURE_SCALE.get(name, 0.5)))
    cube = level.make_cube()
    for name, (x, floor, z) in zip(["Blue", "Red", "Green", "Yellow"], description["starts"]):
        nodes.append((name, (x, floor + level.CUBE_HALF, z), cube))
    nodes.append(("Cylinder",) + level.make_cylinder())
    nodes.append(("Cow",) + level.make_cow())
    nodes.extend(laser_nodes(description["laser"]))
    _, burner = level.make_flamethrower()
    x, floor, z = description["flame"]
    drop = level.FIRE_SPAWN_HEIGHT - level.NOZZLE_TOP
    nodes.append(("FlameThrower", (x, floor - drop, z), burner))
    nodes.append(("TestObject",) + level.make_test_object())
    for extra in description.get("pieces", []):
        nodes.append((extra["name"],) + piece(extra["solids"], 0.5))
    return nodes


def arena_text(description):
    """What the game reads of the arena besides its meshes: one line about
    it, then each further piece with its texture."""
    lines = ["about=" + description["about"]]
    for extra in description.get("pieces", []):
        lines.append("piece=%s %s" % (extra["name"], extra["texture"]))
    return "\n".join(lines) + "\n"


def write(path, text):
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def main():
    output = OUTPUT
    if len(sys.argv) == 3 and sys.argv[1] == "--out":
        output = sys.argv[2]
    elif len(sys.argv) != 1:
        sys.exit("usage: make_arenas.py [--out FOLDER]")
    names = sorted(f[:-5] for f in os.listdir(DESCRIPTIONS) if f.endswith(".json"))
    for name in names:
        with open(os.path.join(DESCRIPTIONS, name + ".json"), encoding="utf-8") as f:
            description = json.load(f)
        folder = os.path.join(output, name)
        os.makedirs(os.path.join(folder, "protoBinaries"), exist_ok=True)
        text = level.build_document(arena_nodes(description))
        write(os.path.join(folder, "level.dae"), text)
        write(os.path.join(folder, "arena.txt"), arena_text(description))
        print("wrote %s (%d bytes)" % (os.path.join(folder, "level.dae"), len(text.encode("utf-8"))))


if __name__ == "__main__":
    main()
