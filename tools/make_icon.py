#!/usr/bin/env python3
"""Draws the game's icon: a brick, a ball and its aim line, with no image library.

One drawing, in a 256-unit square, gives both the scalable SVG and the PNGs at every size the
desktop asks for (packaging/icons/). Small sizes are drawn with 4x4 samples a pixel so the
rounded corners stay smooth.

    tools/make_icon.py            write packaging/icons/
    tools/make_icon.py --check    exit 1 when a file there differs from what this draws
"""
import pathlib
import struct
import sys
import zlib

APP_ID = "io.github.brickvolley.Brickvolley"
SIZES = (16, 24, 32, 48, 64, 128, 256, 512)
UNITS = 256
BACKGROUND = (0x16, 0x18, 0x26)
TILE = (8, 8, 248, 248, 48)  # left, top, right, bottom, corner radius
BRICKS = [((40, 40, 118, 118), (0x3a, 0x86, 0xff)), ((138, 40, 216, 118), (0xe6, 0x39, 0x46)),
          ((89, 128, 167, 206), (0x2a, 0x9d, 0x8f))]
BRICK_RADIUS = 12
BALL = (70, 222, 14, (255, 255, 255))
# The dotted aim line toward the bricks.
AIM_DOTS = [(70 + step * 6, 222 - step * 16) for step in range(1, 6)]
AIM_DOT_RADIUS = 4
AIM_COLOR = (230, 230, 240)
SAMPLES = 4
OUT = pathlib.Path(__file__).resolve().parent.parent / "packaging" / "icons"


def rounded(x, y, left, top, right, bottom, radius):
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


def sample(x, y):
    """The colour at a point of the 256-unit square, or None outside the tile."""
    if not rounded(x, y, *TILE):
        return None
    color = BACKGROUND
    for (left, top, right, bottom), fill in BRICKS:
        if rounded(x, y, left, top, right, bottom, BRICK_RADIUS):
            color = fill
    bx, by, br, ball_color = BALL
    if (x - bx) ** 2 + (y - by) ** 2 <= br * br:
        color = ball_color
    for px, py in AIM_DOTS:
        if (x - px) ** 2 + (y - py) ** 2 <= AIM_DOT_RADIUS ** 2:
            color = AIM_COLOR
    return color


def pixel(x, y, size):
    """Averages SAMPLES x SAMPLES points of pixel (x, y) at the given size; straight alpha."""
    scale = UNITS / size
    red = green = blue = covered = 0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            color = sample((x + (sx + 0.5) / SAMPLES) * scale, (y + (sy + 0.5) / SAMPLES) * scale)
            if color is not None:
                red, green, blue, covered = red + color[0], green + color[1], blue + color[2], covered + 1
    if covered == 0:
        return (0, 0, 0, 0)
    return (round(red / covered), round(green / covered), round(blue / covered),
            round(255 * covered / (SAMPLES * SAMPLES)))


def png(size):
    rows = []
    for y in range(size):
        row = bytearray([0])
        for x in range(size):
            row.extend(pixel(x, y, size))
        rows.append(bytes(row))
    raw = zlib.compress(b"".join(rows), 9)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", raw) + chunk(b"IEND", b""))


def hex_color(color):
    return "#%02x%02x%02x" % color


def svg():
    left, top, right, bottom, radius = TILE
    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{UNITS}" height="{UNITS}" '
             f'viewBox="0 0 {UNITS} {UNITS}">',
             f'  <rect x="{left}" y="{top}" width="{right - left}" height="{bottom - top}" rx="{radius}" '
             f'fill="{hex_color(BACKGROUND)}"/>']
    for (bl, bt, br, bb), fill in BRICKS:
        parts.append(f'  <rect x="{bl}" y="{bt}" width="{br - bl}" height="{bb - bt}" rx="{BRICK_RADIUS}" '
                     f'fill="{hex_color(fill)}"/>')
    bx, by, ball_radius, ball_color = BALL
    parts.append(f'  <circle cx="{bx}" cy="{by}" r="{ball_radius}" fill="{hex_color(ball_color)}"/>')
    for px, py in AIM_DOTS:
        parts.append(f'  <circle cx="{px}" cy="{py}" r="{AIM_DOT_RADIUS}" fill="{hex_color(AIM_COLOR)}"/>')
    parts.append("</svg>")
    return ("\n".join(parts) + "\n").encode()


def drawings():
    yield OUT / f"{APP_ID}.svg", svg()
    for size in SIZES:
        yield OUT / f"{size}x{size}" / f"{APP_ID}.png", png(size)


def main():
    check = "--check" in sys.argv[1:]
    stale = []
    for path, data in drawings():
        if check:
            if not path.exists() or path.read_bytes() != data:
                stale.append(str(path))
        else:
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_bytes(data)
    if stale:
        print("make_icon: out of date (run tools/make_icon.py): " + ", ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
