#!/usr/bin/env python3
"""Draws klasyfikator's icon and writes it as a Windows .ico of 16, 32, 48 and 256 pixels.

The picture: a list on a blue tile, three lines of it, the middle one picked out in amber, as
the program picks out numerals. Shapes are given on a 256-unit square and each size is drawn
from them with 4x4 samples a pixel; at 16 pixels, where a line of the list is two rows, they
are given on the pixel grid itself, so that every row and the tile's edge are whole pixels.

    python3 tools/draw_icon.py src/windows/klasyfikator.ico
    python3 tools/draw_icon.py --check src/windows/klasyfikator.ico   (is it what this draws?)
"""
import struct
import sys
import zlib

BLUE = (29, 79, 145)
WHITE = (255, 255, 255)
AMBER = (242, 182, 50)

# (left, top, right, bottom, corner radius, colour), drawn in order, later over earlier, on a
# square of UNITS units.
UNITS = 256
SHAPES = [
    (8, 8, 248, 248, 44, BLUE),
    (44, 52, 212, 88, 18, WHITE),
    (44, 110, 176, 146, 18, AMBER),
    (44, 168, 196, 204, 18, WHITE),
]
# The 16-pixel icon on its own 16-unit grid: the tile to the edge, lines of two whole rows.
SHAPES_16 = [
    (0, 0, 16, 16, 1.5, BLUE),
    (3, 3, 13, 5, 0, WHITE),
    (3, 7, 10, 9, 0, AMBER),
    (3, 11, 12, 13, 0, WHITE),
]
SAMPLES = 4


def inside(shape, x, y):
    left, top, right, bottom, radius, _ = shape
    if not (left <= x <= right and top <= y <= bottom):
        return False
    nearest_x = min(max(x, left + radius), right - radius)
    nearest_y = min(max(y, top + radius), bottom - radius)
    return (x - nearest_x) ** 2 + (y - nearest_y) ** 2 <= radius ** 2


def draw(size):
    """Returns size x size pixels, top row first, each (red, green, blue, alpha)."""
    shapes, units = (SHAPES_16, 16) if size == 16 else (SHAPES, UNITS)
    scale = units / size
    pixels = []
    for row in range(size):
        for column in range(size):
            red = green = blue = alpha = 0.0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (column + (sx + 0.5) / SAMPLES) * scale
                    y = (row + (sy + 0.5) / SAMPLES) * scale
                    colour = None
                    for shape in shapes:
                        if inside(shape, x, y):
                            colour = shape[5]
                    if colour:
                        red, green, blue = red + colour[0], green + colour[1], blue + colour[2]
                        alpha += 1
            count = SAMPLES * SAMPLES
            if alpha:
                red, green, blue = red / alpha, green / alpha, blue / alpha
            pixels.append((round(red), round(green), round(blue), round(255 * alpha / count)))
    return pixels


def png(size, pixels):
    rows = b"".join(
        b"\0" + bytes(v for p in pixels[r * size:(r + 1) * size] for v in p) for r in range(size))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def bmp(size, pixels):
    """A 32-bit icon bitmap: its header, the colours bottom row first, and the AND mask."""
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, 0, 0, 0, 0, 0)
    colours = b"".join(
        bytes((p[2], p[1], p[0], p[3])) for r in reversed(range(size))
        for p in pixels[r * size:(r + 1) * size])
    mask_row = ((size + 31) // 32) * 4
    mask = b""
    for r in reversed(range(size)):
        bits = 0
        for c in range(size):
            if pixels[r * size + c][3] == 0:
                bits |= 1 << (mask_row * 8 - 1 - c)
        mask += bits.to_bytes(mask_row, "big")
    return header + colours + mask


def icon_bytes():
    images = []
    for size in (16, 32, 48, 256):
        pixels = draw(size)
        images.append((size, png(size, pixels) if size == 256 else bmp(size, pixels)))
    icon = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        icon += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return icon + b"".join(data for _, data in images)


def check_16(pixels):
    """The faults a 16-pixel icon must not have; returns them, one a line."""
    faults = []
    corners = {(0, 0), (0, 15), (15, 0), (15, 15)}
    for row in range(16):
        for column in range(16):
            red, green, blue, alpha = pixels[row * 16 + column]
            if (row, column) in corners:
                continue
            if alpha != 255:
                faults.append(f"pixel ({column}, {row}) is not opaque: alpha {alpha}")
            elif (red, green, blue) not in (BLUE, WHITE, AMBER):
                faults.append(f"pixel ({column}, {row}) is a blend: {(red, green, blue)}")
    return faults


def main(arguments):
    if arguments[:1] == ["--check"]:
        faults = check_16(draw(16))
        with open(arguments[1], "rb") as icon:
            if icon.read() != icon_bytes():
                faults.append(f"{arguments[1]} is not what tools/draw_icon.py draws: draw it anew")
        print("\n".join(faults) or "the icon is as drawn, its 16 pixels whole and opaque")
        sys.exit(1 if faults else 0)
    with open(arguments[0], "wb") as out:
        out.write(icon_bytes())


if __name__ == "__main__":
    main(sys.argv[1:])
