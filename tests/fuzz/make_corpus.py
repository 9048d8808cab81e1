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


def replay_file(players, frames, digest_every=2, end=True, version=1):
    """A replay as the game streams it: magic, version, start, one piece per frame, the end."""
    start = b"".join(field(1, 2, name.encode()) for name in players)
    start += b"".join(field(2, 2, b"person" if i < len(players) else b"empty") for i in range(4))
    start += field(3, 0, 1) + field(4, 0, 1) + field(5, 1, struct.pack("<Q", 0x1234567890ABCDEF))
    start += field(6, 1, struct.pack("<d", 0.0)) + b"".join(field(7, 0, key) for key in (82, 84, 256, 80))
    out = field(1, 2, b"Quorvel replay") + field(2, 0, version) + field(3, 2, start)
    for n in range(1, frames + 1):
        steering = b"".join(struct.pack("<ff", ((n + i) % 3) - 1.0, 0.5) for i in range(len(players)))
        frame = field(1, 1, struct.pack("<d", n / 60.0)) + field(2, 0, n % 16) + field(3, 2, steering)
        if n % digest_every == 0 or n == frames:
            frame += field(4, 1, struct.pack("<Q", 1000 + n))
        out += field(4, 2, frame)
    if end:
        out += field(5, 2, field(1, 0, frames))
    return out


def make_replay():
    folder = target_dir("replay")
    write(folder, "four-players.replay", replay_file(["Blue", "Green", "Red", "Yellow"], 6))
    write(folder, "two-players.replay", replay_file(["Blue", "Red"], 3, digest_every=60))
    write(folder, "no-frames.replay", replay_file(["Blue", "Red"], 0))
    write(folder, "cut-short.replay", replay_file(["Blue", "Red"], 4, end=False))
    write(folder, "newer.replay", replay_file(["Blue"], 2, version=2))


if __name__ == "__main__":
    make_config()
    make_mesh_cache()
    make_wav()
    make_dds()
    make_text_layout()
    make_replay()
