#!/usr/bin/env python3
"""Draws packaging/brickvolley.png (256x256): a brick, a ball and its aim line, with no image library."""
import math
import pathlib
import struct
import zlib

SIZE = 256
BACKGROUND = (0x16, 0x18, 0x26)


def rounded(x, y, left, top, right, bottom, radius):
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


def pixel(x, y):
    if not rounded(x, y, 8, 8, 248, 248, 48):
        return (0, 0, 0, 0)
    color = BACKGROUND
    bricks = [((40, 40, 118, 118), (0x3a, 0x86, 0xff)), ((138, 40, 216, 118), (0xe6, 0x39, 0x46)),
              ((89, 128, 167, 206), (0x2a, 0x9d, 0x8f))]
    for (left, top, right, bottom), fill in bricks:
        if rounded(x, y, left, top, right, bottom, 12):
            color = fill
    # The ball and a dotted aim line toward the bricks.
    if (x - 70) ** 2 + (y - 222) ** 2 <= 14 ** 2:
        color = (255, 255, 255)
    for step in range(1, 6):
        px, py = 70 + step * 6, 222 - step * 16
        if (x - px) ** 2 + (y - py) ** 2 <= 4 ** 2:
            color = (230, 230, 240)
    return color + (255,)


def main():
    rows = []
    for y in range(SIZE):
        row = bytearray([0])
        for x in range(SIZE):
            row.extend(pixel(x + 0.5, y + 0.5))
        rows.append(bytes(row))
    raw = zlib.compress(b"".join(rows), 9)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", raw) + chunk(b"IEND", b"")
    out = pathlib.Path(__file__).resolve().parent.parent / "packaging" / "brickvolley.png"
    out.write_bytes(png)


if __name__ == "__main__":
    main()
