#!/usr/bin/env python3
"""Writes the device finish textures and the "studio" lighting environment into resources/.

Everything is generated from the numbers below (standard library only), so the files can be
made again at will: python3 scripts/generate-device-look-resources.py
"""
import math
import os
import random
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")
SIZE = 128

# Finish base colours (sRGB, 0-255) close to the catalog's swatches.
FINISHES = {
    "iPhone18ProMax-Burgundy": (92, 26, 40),
    "iPhone18ProMax-Glacier": (200, 216, 236),
    "iPhone18ProMax-Silver": (226, 226, 228),
}
ROUGHNESS = "iPhone18ProMax-Finish-Roughness"


def write_png(path, width, height, channels, rows):
    """8-bit greyscale (1 channel) or RGB (3 channels), no gamma chunk: Qt reads the values as they are."""
    colour_type = {1: 0, 3: 2}[channels]
    raw = b"".join(b"\x00" + bytes(row) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def brushed(seed, amplitude):
    """Horizontal brushing: per-row streaks plus fine grain, values around 0."""
    rng = random.Random(seed)
    streak = [rng.uniform(-1, 1) for _ in range(SIZE)]
    smooth = [(streak[y - 1] + 2 * streak[y] + streak[(y + 1) % SIZE]) / 4 for y in range(SIZE)]
    return [[amplitude * (0.7 * smooth[y] + 0.3 * rng.uniform(-1, 1)) for _ in range(SIZE)] for y in range(SIZE)]


def finish_textures():
    for index, (prefix, colour) in enumerate(sorted(FINISHES.items())):
        noise = brushed(11 + index, 0.035)
        rows = []
        for y in range(SIZE):
            row = []
            for x in range(SIZE):
                factor = 1 + noise[y][x]
                row.extend(max(0, min(255, round(c * factor))) for c in colour)
            rows.append(row)
        write_png(os.path.join(ROOT, prefix + "-BaseColor.png"), SIZE, SIZE, 3, rows)
    noise = brushed(7, 0.06)
    rows = [[max(0, min(255, round(255 * (0.42 + noise[y][x])))) for x in range(SIZE)] for y in range(SIZE)]
    write_png(os.path.join(ROOT, ROUGHNESS + ".png"), SIZE, SIZE, 1, rows)


# The studio, described in world directions (+y up, +z towards the viewer): a bright ceiling,
# a grey horizon, a dark floor, a large key softbox above the front right, a fill from the
# front left and a rim light behind.
def normalised(v):
    n = math.sqrt(sum(c * c for c in v))
    return tuple(c / n for c in v)


SOFTBOXES = [  # direction, angular radius (degrees), linear radiance
    (normalised((0.35, 0.75, 0.55)), 20, (7.0, 6.8, 6.5)),
    (normalised((-0.7, 0.25, 0.6)), 22, (1.7, 1.75, 1.8)),
    (normalised((0.6, 0.3, -0.75)), 12, (3.0, 3.0, 3.0)),
]


def studio_radiance(w):
    up = w[1]
    if up >= 0:
        t = up ** 0.7
        base = tuple(h + (z - h) * t for h, z in zip((0.42, 0.42, 0.44), (1.0, 0.98, 0.95)))
    else:
        t = (-up) ** 0.5
        base = tuple(h + (n - h) * t for h, n in zip((0.42, 0.42, 0.44), (0.05, 0.05, 0.055)))
    result = list(base)
    for direction, radius, radiance in SOFTBOXES:
        angle = math.degrees(math.acos(max(-1.0, min(1.0, sum(a * b for a, b in zip(w, direction))))))
        edge = max(0.0, min(1.0, (radius - angle) / 4 + 0.5))  # soft 4-degree rim
        for i in range(3):
            result[i] += (radiance[i] - base[i]) * edge
    return result


def rgbe(colour):
    largest = max(colour)
    if largest < 1e-32:
        return bytes((0, 0, 0, 0))
    mantissa, exponent = math.frexp(largest)
    scale = mantissa * 256.0 / largest
    return bytes([min(255, int(c * scale)) for c in colour] + [exponent + 128])


def studio_environment(width=128, height=64):
    # The engine's light entity is turned half a turn about z (its rotation from the Euler
    # angles 180, 180, 0), so the image is stored in that turned frame: a world direction w
    # is found at the image direction (-w.x, -w.y, w.z). Seen as a picture it is upside down.
    # Layout (equirectangular): rows run from the image's +y pole down to its -y pole;
    # columns run once round the vertical axis, the centre column looking along -z.
    pixels = bytearray()
    for row in range(height):
        theta = math.pi * (row + 0.5) / height
        for column in range(width):
            phi = 2 * math.pi * ((column + 0.5) / width - 0.5)
            d = (math.sin(theta) * math.sin(phi), math.cos(theta), -math.sin(theta) * math.cos(phi))
            world = (-d[0], -d[1], d[2])
            pixels += rgbe(studio_radiance(world))
    folder = os.path.join(ROOT, "studio.skybox")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "studio.hdr"), "wb") as f:
        f.write(b"#?RADIANCE\n# Glimmet studio lighting environment\nFORMAT=32-bit_rle_rgbe\n\n")
        f.write(b"-Y %d +X %d\n" % (height, width))
        f.write(bytes(pixels))


if __name__ == "__main__":
    finish_textures()
    studio_environment()
