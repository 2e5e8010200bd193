#!/usr/bin/env python3
"""Writes the built-in background images into resources/backgrounds/.

Ordinary backgrounds are "preset-bg-<n>.png" (one phone screen), panoramas are
"background-pano-<n>.png" (a row of three screens). Everything comes from the numbers
below (standard library only), so the files can be made again at will:
python3 scripts/generate-background-images.py
"""
import math
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "backgrounds")
PRESET_SIZE = (390, 844)
PANO_SIZE = (1206, 844)


def hex_rgb(text):
    text = text.lstrip("#")
    return tuple(int(text[i:i + 2], 16) for i in (0, 2, 4))


def write_png(path, width, height, rows):
    """8-bit RGB with the Up filter, which suits smooth vertical gradients."""
    raw = bytearray()
    previous = bytes(width * 3)
    for row in rows:
        raw.append(2)
        raw.extend((row[i] - previous[i]) & 0xFF for i in range(len(row)))
        previous = row

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", header))
        out.write(chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
        out.write(chunk(b"IEND", b""))


def render(width, height, top, bottom, blobs, stripes=None):
    """A vertical gradient, soft round glows (x, y, radius as fractions of the height,
    colour, strength) and optional diagonal stripes (period in pixels, colour, strength)."""
    top, bottom = hex_rgb(top), hex_rgb(bottom)
    glows = [(x * width, y * height, r * height, hex_rgb(c), s) for x, y, r, c, s in blobs]
    rows = []
    for y in range(height):
        t = y / (height - 1)
        base = [top[i] + (bottom[i] - top[i]) * t for i in range(3)]
        row = bytearray(width * 3)
        for x in range(width):
            colour = list(base)
            for gx, gy, radius, gc, strength in glows:
                d2 = ((x - gx) ** 2 + (y - gy) ** 2) / (radius * radius)
                if d2 < 4:
                    w = strength * math.exp(-d2 * 1.6)
                    colour = [colour[i] + (gc[i] - colour[i]) * w for i in range(3)]
            if stripes:
                period, sc, strength = stripes
                phase = ((x + y * 0.58) % period) / period
                if phase < 0.5:
                    colour = [colour[i] + (hex_rgb(sc)[i] - colour[i]) * strength for i in range(3)]
            row[x * 3:x * 3 + 3] = bytes(max(0, min(255, int(round(v)))) for v in colour)
        rows.append(bytes(row))
    return rows


PRESETS = [
    ("#FFE3D3", "#FFC6B0", [(0.2, 0.2, 0.35, "#FFFFFF", 0.5), (0.8, 0.75, 0.3, "#FF8FC8", 0.35)], None),
    ("#D3F0FA", "#A9D8F2", [(0.7, 0.25, 0.3, "#FFFFFF", 0.6)], None),
    ("#1E3A66", "#0B1F3A", [(0.5, 0.3, 0.4, "#7CB8FF", 0.45)], None),
    ("#FFF0C2", "#FFD98A", [], (60, "#FFFFFF", 0.25)),
    ("#2C2C2E", "#000000", [(0.3, 0.7, 0.35, "#5E5CE6", 0.5), (0.75, 0.2, 0.25, "#FF7A9A", 0.4)], None),
    ("#E3F4D0", "#BFE3A6", [(0.5, 0.85, 0.4, "#5EE0B0", 0.4)], None),
]

PANORAMAS = [
    ("#FFB6E1", "#B69CFF", [(0.15, 0.3, 0.3, "#FFFFFF", 0.5), (0.5, 0.7, 0.35, "#7EE8FA", 0.45),
                            (0.85, 0.25, 0.3, "#FFE45C", 0.4)], None),
    ("#0B1F3A", "#1E1B4B", [(0.25, 0.4, 0.35, "#1F7A8C", 0.6), (0.7, 0.6, 0.4, "#8E4EC6", 0.5)], None),
    ("#F6FBF7", "#DDEFE3", [(0.5, 0.5, 0.5, "#FFFFFF", 0.5)], (90, "#BFE6D8", 0.3)),
]


def main():
    os.makedirs(ROOT, exist_ok=True)
    for n, (top, bottom, blobs, stripes) in enumerate(PRESETS, start=1):
        w, h = PRESET_SIZE
        write_png(os.path.join(ROOT, "preset-bg-%d.png" % n), w, h, render(w, h, top, bottom, blobs, stripes))
    for n, (top, bottom, blobs, stripes) in enumerate(PANORAMAS, start=1):
        w, h = PANO_SIZE
        write_png(os.path.join(ROOT, "background-pano-%d.png" % n), w, h, render(w, h, top, bottom, blobs, stripes))


if __name__ == "__main__":
    main()
