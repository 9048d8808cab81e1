#!/usr/bin/env python3
"""Helper of make_sounds.sh: pitch-contoured tones that sox cannot sweep, and the final check that
every sound file has the only header the game's reader accepts.

  make_sounds_helper.py tone OUT WAVE SECONDS CONTOUR [VIBRATO]
      WAVE     sine | saw | triangle (saw and triangle are summed from harmonics, so no aliasing)
      CONTOUR  time:frequency breakpoints, e.g. 0:118,0.3:140,1.15:92; the pitch glides between
               them on a semitone scale and holds after the last one
      VIBRATO  rate:cents[:fade], e.g. 18:600:0.12, a pitch wobble whose depth dies away with the
               time constant `fade` seconds (0 or missing: constant depth)
  make_sounds_helper.py check FOLDER NAME...
      Fails unless FOLDER holds exactly the named .wav files (paths relative to FOLDER), each a
      22050 Hz mono 16-bit PCM file with the canonical 44-byte header and nothing after its data.
"""
import math
import os
import struct
import sys
import wave

RATE = 22050


def parse_contour(text):
    points = []
    for item in text.split(","):
        time, freq = item.split(":")
        points.append((float(time), float(freq)))
    points.sort()
    return points


def frequency_at(points, t):
    if t <= points[0][0]:
        return points[0][1]
    for (t0, f0), (t1, f1) in zip(points, points[1:]):
        if t <= t1:
            k = (t - t0) / (t1 - t0) if t1 > t0 else 1.0
            return f0 * (f1 / f0) ** k
    return points[-1][1]


def tone(out, shape, seconds, contour, vibrato=None):
    points = parse_contour(contour)
    rate, cents, fade = 0.0, 0.0, 0.0
    if vibrato:
        parts = [float(x) for x in vibrato.split(":")]
        rate, cents = parts[0], parts[1]
        fade = parts[2] if len(parts) > 2 else 0.0
    count = int(round(float(seconds) * RATE))
    top = max(f for _, f in points) * 2 ** (abs(cents) / 1200.0)
    harmonics = 1 if shape == "sine" else max(1, int(6000.0 / top))
    phase = 0.0
    frames = bytearray()
    for n in range(count):
        t = n / RATE
        f = frequency_at(points, t)
        if cents:
            depth = cents * (math.exp(-t / fade) if fade > 0 else 1.0)
            f *= 2 ** (depth * math.sin(2 * math.pi * rate * t) / 1200.0)
        phase += 2 * math.pi * f / RATE
        if shape == "sine":
            value = math.sin(phase)
        elif shape == "saw":
            value = sum(math.sin(k * phase) / k for k in range(1, harmonics + 1)) * 0.55
        elif shape == "triangle":
            value = sum((-1) ** ((k - 1) // 2) * math.sin(k * phase) / (k * k)
                        for k in range(1, harmonics + 1, 2)) * 0.8
        else:
            sys.exit("make_sounds_helper: unknown wave " + shape)
        frames += struct.pack("<h", int(max(-1.0, min(1.0, value * 0.7)) * 32767))
    with wave.open(out, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(frames))


def header_problem(path):
    with open(path, "rb") as f:
        head = f.read(44)
    size = os.path.getsize(path)
    if len(head) < 44:
        return "shorter than the 44-byte header"
    riff, _, wave_tag, fmt, fmt_size = struct.unpack_from("<4sI4s4sI", head, 0)
    code, channels, rate, _, align, bits = struct.unpack_from("<hhIIhh", head, 20)
    data, data_size = struct.unpack_from("<4sI", head, 36)
    if riff != b"RIFF" or wave_tag != b"WAVE":
        return "not a RIFF/WAVE file"
    if fmt != b"fmt " or fmt_size != 16:
        return "fmt chunk is not the 16-byte one at offset 12"
    if data != b"data":
        return "data chunk does not follow the fmt chunk directly"
    if (code, channels, rate, bits, align) != (1, 1, RATE, 16, 2):
        return "expected PCM 22050 Hz mono 16-bit, found code %d, %d Hz, %d channels, %d bits" % (
            code, rate, channels, bits)
    if data_size != size - 44 or data_size == 0 or data_size % 2:
        return "data size %d does not fill the file of %d bytes" % (data_size, size)
    return None


def check(folder, names):
    expected = set(names)
    found = set()
    for root, _, files in os.walk(folder):
        for name in files:
            found.add(os.path.relpath(os.path.join(root, name), folder))
    failures = ["%s: missing" % n for n in sorted(expected - found)]
    failures += ["%s: not in the catalogue" % n for n in sorted(found - expected)]
    for name in sorted(expected & found):
        problem = header_problem(os.path.join(folder, name))
        if problem:
            failures.append("%s: %s" % (name, problem))
    for line in failures:
        print("make_sounds: " + line, file=sys.stderr)
    return 1 if failures else 0


def main(argv):
    if len(argv) >= 5 and argv[1] == "tone":
        tone(*argv[2:7])
        return 0
    if len(argv) >= 3 and argv[1] == "check":
        return check(argv[2], argv[3:])
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
