#!/usr/bin/python3
"""Writes the fuzz targets' seed inputs into tests/fuzz/corpus/<target>/.

Real data files of the game are copied as they are (the settings file, mesh cache files, sounds);
the rest is made here: small DXT1/DXT3/DXT5 DDS textures with complete headers and real block
data, short WAV files in every layout the game plays, the head-up display's lines as the text
layout target reads them, and short replays written the way the game streams them. Run from anywhere: python3 tests/fuzz/make_corpus.py
"""
import os
import shutil
import struct
import wave

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CORPUS = os.path.join(ROOT, "tests", "fuzz", "corpus")


def target_dir(name):
    path = os.path.join(CORPUS, name)
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


def copy_game_files(name, files):
    folder = target_dir(name)
    for relative in files:
        shutil.copy(os.path.join(ROOT, "Quorvel", relative), os.path.join(folder, os.path.basename(relative)))
    return folder


def write(folder, name, data):
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)


# --- settings -------------------------------------------------------------------------------------
def make_config():
    folder = copy_game_files("config", ["config.txt"])
    write(folder, "windows.txt", b"width=800\r\nheight=600\r\nfullscreen=true\r\ndebug=true\r\nloadBinaries=false\r\n")
    write(folder, "odd.txt", b"# comment\nwidth:-2147483648\nheight 99999999999\ndebug=\nloadBinaries\n")


# --- mesh cache -----------------------------------------------------------------------------------
def make_mesh_cache():
    copy_game_files("mesh_cache", ["Meshfiles/protoBinaries/" + name for name in
                                   ("Blue.txt", "Laserbeam1.txt", "Platform.txt", "Laser1.txt")])


# --- sounds ---------------------------------------------------------------------------------------
def make_wav():
    folder = copy_game_files("wav", ["Audiofiles/Traps/Hit5.wav", "Audiofiles/Traps/HitNiedlich1.wav"])
    layouts = [(1, 1, 8000), (2, 1, 11025), (1, 2, 22050), (2, 2, 44100)]  # channels, bytes per sample, rate
    for channels, width, rate in layouts:
        path = os.path.join(folder, "tone-%dch-%dbit.wav" % (channels, 8 * width))
        with wave.open(path, "wb") as out:
            out.setnchannels(channels)
            out.setsampwidth(width)
            out.setframerate(rate)
            out.writeframes(bytes((i * 37 + 11) & 0xFF for i in range(64 * channels * width)))


# --- DDS textures ---------------------------------------------------------------------------------
def rgb565(r, g, b):
    return (r >> 3) << 11 | (g >> 2) << 5 | b >> 3


def colour_block(pixels):
    """DXT1 colour block for 16 (r, g, b) pixels: the extremes as end points, each pixel nearest."""
    ends = sorted(pixels, key=sum)
    c0, c1 = rgb565(*ends[-1]), rgb565(*ends[0])
    if c0 == c1:
        return struct.pack("<HHI", c0, c1, 0)
    if c0 < c1:
        c0, c1 = c1, c0
    lo, hi = sum(ends[0]), sum(ends[-1])
    indices = 0
    for i, pixel in enumerate(pixels):
        t = (sum(pixel) - lo) / (hi - lo) if hi > lo else 0
        # palette order: 0 = c0, 2 = 2/3 c0, 3 = 1/3 c0, 1 = c1
        index = [1, 3, 2, 0][min(3, int(t * 4))]
        indices |= index << (2 * i)
    return struct.pack("<HHI", c0, c1, indices)


def alpha_block_dxt3(alphas):
    bits = 0
    for i, a in enumerate(alphas):
        bits |= (a >> 4) << (4 * i)
    return struct.pack("<Q", bits)


def alpha_block_dxt5(alphas):
    a0, a1 = max(alphas), min(alphas)
    bits = 0
    for i, a in enumerate(alphas):
        if a0 == a1:
            index = 0
        else:
            step = round((a0 - a) / (a0 - a1) * 7)  # 0 -> a0, 7 -> a1 on the 8-value ramp
            index = {0: 0, 7: 1}.get(step, step + 1)
        bits |= index << (3 * i)
    return struct.pack("<BB", a0, a1) + bits.to_bytes(6, "little")


def picture(width, height):
    return [[((x * 255) // max(1, width - 1), (y * 255) // max(1, height - 1), 128, 255 - (x * 16) % 256)
             for x in range(width)] for y in range(height)]


def encode_level(image, width, height, fourcc):
    out = b""
    for by in range(0, max(height, 1), 4):
        for bx in range(0, max(width, 1), 4):
            block = [image[min(by + y, height - 1)][min(bx + x, width - 1)] for y in range(4) for x in range(4)]
            rgb = [p[:3] for p in block]
            alphas = [p[3] for p in block]
            if fourcc == b"DXT3":
                out += alpha_block_dxt3(alphas)
            elif fourcc == b"DXT5":
                out += alpha_block_dxt5(alphas)
            out += colour_block(rgb)
    return out


def dds_file(fourcc, width, height, levels):
    data = b""
    w, h = width, height
    for _ in range(levels):
        data += encode_level(picture(w, h), w, h, fourcc)
        w, h = max(1, w // 2), max(1, h // 2)
    block = 8 if fourcc == b"DXT1" else 16
    linear_size = ((width + 3) // 4) * ((height + 3) // 4) * block
    flags = 0x1 | 0x2 | 0x4 | 0x1000 | 0x80000 | (0x20000 if levels > 1 else 0)  # caps, size, format, linear size, mipmaps
    caps = 0x1000 | (0x400008 if levels > 1 else 0)  # texture, mipmap and complex
    header = struct.pack("<7I", 124, flags, height, width, linear_size, 0, levels) + b"\0" * 44
    header += struct.pack("<2I4s5I", 32, 0x4, fourcc, 0, 0, 0, 0, 0)  # pixel format: FourCC only
    header += struct.pack("<5I", caps, 0, 0, 0, 0)
    assert len(header) == 124
    return b"DDS " + header + data


def make_dds():
    folder = target_dir("dds")
    write(folder, "dxt1-16x16-5levels.dds", dds_file(b"DXT1", 16, 16, 5))
    write(folder, "dxt3-8x8-4levels.dds", dds_file(b"DXT3", 8, 8, 4))
    write(folder, "dxt5-8x4-4levels.dds", dds_file(b"DXT5", 8, 4, 4))
    write(folder, "dxt5-4x4-1level.dds", dds_file(b"DXT5", 4, 4, 1))


# --- text lines -----------------------------------------------------------------------------------
def make_text_layout():
    folder = target_dir("text_layout")
    width, height, margin, size = 1280, 720, 10, 25
    lines = [  # x, y, alignment (0 left, 1 right, 2 middle), text: the head-up display's places
        (margin, height - margin - size, 0, b"Blue: 100"),
        (width - margin, height - margin - size, 1, b"Green: 50"),
        (margin, margin, 0, b"Red: 3"),
        (width - margin, margin, 1, b"Yellow: 0"),
        (width // 2, height // 2 - size // 2, 2, b"Game paused"),
        (width // 2, height // 2 - size // 2, 2, b"Blue wins! [SPACE]"),
        (0, 0, 3, bytes(range(256))),
        (2**31 - 100, 2**31 - 10, 0, b"the far corner"),
    ]
    for number, (x, y, alignment, text) in enumerate(lines):
        write(folder, "line%d" % number, struct.pack("<iiIB", x, y, size, alignment) + text)


# --- texture headers, cache names, the level, cache files on to the physics ------------------------
def make_image_header():
    folder = copy_game_files("image_header", ["Texturefiles/fire1.png", "Texturefiles/1Dtexture.png",
                                              "Texturefiles/concrete.jpg"])
    # Just the headers: a PNG signature with its IHDR chunk, a JPEG start with an APP0 segment and a frame.
    ihdr = struct.pack(">II", 64, 32) + bytes([8, 6, 0, 0, 0])
    write(folder, "header.png", b"\x89PNG\r\n\x1a\n" + struct.pack(">I", 13) + b"IHDR" + ihdr + b"\0\0\0\0")
    app0 = b"JFIF\0\x01\x01\0\0\x01\0\x01\0\0"
    frame = bytes([8]) + struct.pack(">HH", 32, 64) + bytes([3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1])
    write(folder, "header.jpg", b"\xff\xd8\xff\xe0" + struct.pack(">H", len(app0) + 2) + app0 +
          b"\xff\xc0" + struct.pack(">H", len(frame) + 2) + frame + b"\xff\xd9")


def make_cache_name():
    folder = target_dir("cache_name")
    for index, name in enumerate([b"Ground", b"Laserbeam1", b"../../x", b"a\\b", b"..", b"tab\tname", b""]):
        write(folder, "name%d" % index, name)


def make_level_import():
    # A small level in the game's own dialect: two nodes, one holding two meshes, a matrix, normals and uvs.
    folder = target_dir("level_import")
    write(folder, "small.dae", b"""<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
  <asset><up_axis>Y_UP</up_axis></asset>
  <library_geometries>
    <geometry id="tri"><mesh>
      <source id="tri-p"><float_array id="tri-pa" count="12">0 0 0 1 0 0 0 1 0 1 1 0</float_array>
        <technique_common><accessor source="#tri-pa" count="4" stride="3"><param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/></accessor></technique_common></source>
      <source id="tri-n"><float_array id="tri-na" count="3">0 0 1</float_array>
        <technique_common><accessor source="#tri-na" count="1" stride="3"><param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/></accessor></technique_common></source>
      <source id="tri-t"><float_array id="tri-ta" count="4">0 0 1 1</float_array>
        <technique_common><accessor source="#tri-ta" count="2" stride="2"><param name="S" type="float"/><param name="T" type="float"/></accessor></technique_common></source>
      <vertices id="tri-v"><input semantic="POSITION" source="#tri-p"/></vertices>
      <triangles count="2"><input semantic="VERTEX" source="#tri-v" offset="0"/><input semantic="NORMAL" source="#tri-n" offset="1"/><input semantic="TEXCOORD" source="#tri-t" offset="2" set="0"/>
        <p>0 0 0 1 0 1 2 0 0 1 0 1 3 0 1 2 0 0</p></triangles>
    </mesh></geometry>
    <geometry id="wire"><mesh>
      <source id="wire-p"><float_array id="wire-pa" count="6">0 0 0 0 2 0</float_array>
        <technique_common><accessor source="#wire-pa" count="2" stride="3"><param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/></accessor></technique_common></source>
      <vertices id="wire-v"><input semantic="POSITION" source="#wire-p"/></vertices>
      <lines count="1"><input semantic="VERTEX" source="#wire-v" offset="0"/><p>0 1</p></lines>
    </mesh></geometry>
  </library_geometries>
  <library_visual_scenes><visual_scene id="scene">
    <node id="Ground" name="Ground"><matrix>1 0 0 2 0 1 0 3 0 0 1 4 0 0 0 1</matrix><instance_geometry url="#tri"/>
      <node id="Wall" name="Wall"><instance_geometry url="#tri"/><instance_geometry url="#wire"/></node></node>
  </visual_scene></library_visual_scenes>
  <scene><instance_visual_scene url="#scene"/></scene>
</COLLADA>
""")


def make_cache_physics():
    copy_game_files("cache_physics", ["Meshfiles/protoBinaries/" + name for name in
                                      ["Laserbeam1.txt", "Laser1.txt", "Platform.txt"]])


# --- the level import's meshes from its child process, controller mapping lines -----------------
def make_imported_meshes():
    folder = target_dir("imported_meshes")
    names = ["Blue.txt", "Laserbeam1.txt", "Platform.txt"]
    message = b"M" + struct.pack("<Q", len(names) + 1)
    for name in names:
        with open(os.path.join(ROOT, "Quorvel", "Meshfiles", "protoBinaries", name), "rb") as cache:
            mesh = cache.read()
        message += struct.pack("<Q", len(mesh)) + mesh
    write(folder, "three-meshes", message)
    write(folder, "no-meshes", b"M" + struct.pack("<Q", 0))
    write(folder, "failed", b"Elevel: Quorvel/Meshfiles/level.dae: no mesh Wall, which the game needs")


def make_mapping_line():
    folder = target_dir("mapping_line")
    controls = b"a:b0,b:b1,x:b2,y:b3,start:b7,leftx:a0,lefty:a1,dpup:h0.1,dpright:h0.2,dpdown:h0.4,dpleft:h0.8,"
    lines = [b"030000005e0400008e02000010010000,Test Pad," + controls + b"platform:Linux,",
             b"030000005e0400008e02000000000000,Windows Pad," + controls + b"platform:Windows,",
             b"030000005e0400008e02000001000000,Any Pad," + controls,
             b"# a comment", b"this is not a mapping"]
    for number, line in enumerate(lines):
        write(folder, "line%d" % number, line)


# --- replays -------------------------------------------------------------------------------------
def varint(value):
    out = b""
    while True:
        byte = value & 0x7F
        value >>= 7
        if value:
            out += bytes([byte | 0x80])
        else:
            return out + bytes([byte])


def field(number, wire_type, payload):
    """One protobuf field: wire types 0 (varint, payload an int), 1 (64 bits), 2 (bytes)."""
    tag = varint(number << 3 | wire_type)
    if wire_type == 0:
        return tag + varint(payload)
    if wire_type == 2:
        return tag + varint(len(payload)) + payload
    return tag + payload


def replay_file(players, frames, digest_every=2, end=True, version=2, gamepads=False):
    """A replay as the game streams it: magic, version, start, one piece per frame, the end.
    Format 2 also holds the build, controller changes (with gamepads) and the end's digest; format 1
    puts a digest on the last frame instead."""
    start = b"".join(field(1, 2, name.encode()) for name in players)
    start += b"".join(field(2, 2, b"person" if i < len(players) else b"empty") for i in range(4))
    start += field(3, 0, 1) + field(4, 0, 1) + field(5, 1, struct.pack("<Q", 0x1234567890ABCDEF))
    start += field(6, 1, struct.pack("<d", 0.0)) + b"".join(field(7, 0, key) for key in (82, 84, 256, 80))
    if version >= 2:
        build = field(1, 2, b"1.0.0") + field(2, 2, b"3.24") + field(3, 2, b"x86-64") + field(4, 2, b"GCC 12.2.0")
        start += field(8, 2, build)
    out = field(1, 2, b"Quorvel replay") + field(2, 0, version) + field(3, 2, start)
    for n in range(1, frames + 1):
        steering = b"".join(struct.pack("<ff", ((n + i) % 3) - 1.0, 0.5) for i in range(len(players)))
        frame = field(1, 1, struct.pack("<d", n / 60.0)) + field(2, 0, n % 16) + field(3, 2, steering)
        if n % digest_every == 0 or (version < 2 and n == frames):
            frame += field(4, 1, struct.pack("<Q", 1000 + n))
        if gamepads and n in (2, 3, 5):
            pad = field(1, 0, n % 3) + field(2, 0, 1 if n < 5 else 0) + field(3, 0, 1 if n < 5 else 0)
            pad += field(4, 0, 1) + field(5, 2, "Pad \u2122".encode()) + field(6, 2, b"0300000000000000")
            pad += field(7, 0, 1 << 7 if n == 3 else 0)
            frame += field(5, 2, pad)
        out += field(4, 2, frame)
    if end:
        ending = field(1, 0, frames)
        if version >= 2:
            ending += field(2, 1, struct.pack("<Q", 5000 + frames))
        out += field(5, 2, ending)
    return out


def make_replay():
    folder = target_dir("replay")
    write(folder, "four-players.replay", replay_file(["Blue", "Green", "Red", "Yellow"], 6))
    write(folder, "two-players.replay", replay_file(["Blue", "Red"], 3, digest_every=60))
    write(folder, "no-frames.replay", replay_file(["Blue", "Red"], 0))
    write(folder, "cut-short.replay", replay_file(["Blue", "Red"], 4, end=False))
    write(folder, "controllers.replay", replay_file(["Blue", "Red"], 6, gamepads=True))
    write(folder, "format1.replay", replay_file(["Blue", "Green", "Red", "Yellow"], 6, version=1))
    write(folder, "newer.replay", replay_file(["Blue"], 2, version=3))


if __name__ == "__main__":
    make_config()
    make_mesh_cache()
    make_wav()
    make_dds()
    make_text_layout()
    make_image_header()
    make_cache_name()
    make_level_import()
    make_cache_physics()
    make_imported_meshes()
    make_mapping_line()
    make_replay()
