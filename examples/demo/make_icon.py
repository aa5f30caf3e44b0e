#!/usr/bin/env python3
"""Draws the demo product's icon, demo.ico: a blue disc with a white ring,
as 32-bit images of 16x16 and 32x32 pixels and a PNG-compressed one of
48x48, so that a package shows the builder taking every kind of image.
Run from this folder after changing the picture:
    python3 make_icon.py
"""
import struct
import zlib

ICON_HEADER_SIZE = 6
DIRECTORY_ENTRY_SIZE = 16
BITMAP_HEADER_SIZE = 40
BLUE = (32, 96, 192, 255)
WHITE = (255, 255, 255, 255)
CLEAR = (0, 0, 0, 0)


def picture(size):
    """Rows from the top, each pixel (red, green, blue, alpha)."""
    centre = (size - 1) / 2
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            distance = ((x - centre) ** 2 + (y - centre) ** 2) ** 0.5 / (size / 2)
            row.append(CLEAR if distance > 1 else WHITE if 0.55 < distance < 0.7 else BLUE)
        rows.append(row)
    return rows


def bitmap_image(size):
    """A 32-bit DIB: the header (twice the height: colour and mask), the
    pixels bottom-up as blue, green, red, alpha, then an all-clear mask."""
    header = struct.pack("<IiiHHIIiiII", BITMAP_HEADER_SIZE, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(bytes((b, g, r, a)) for row in reversed(picture(size)) for (r, g, b, a) in row)
    mask_row = ((size + 31) // 32) * 4
    return header + pixels + bytes(mask_row * size)


def png_image(size):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(b"\0" + bytes(c for pixel in row for c in pixel) for row in picture(size))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def icon_file(images):
    """images: (size, data) pairs."""
    offset = ICON_HEADER_SIZE + DIRECTORY_ENTRY_SIZE * len(images)
    out = struct.pack("<HHH", 0, 1, len(images))
    for size, data in images:
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(data for _, data in images)


if __name__ == "__main__":
    with open("demo.ico", "wb") as out:
        out.write(icon_file([(16, bitmap_image(16)), (32, bitmap_image(32)), (48, png_image(48))]))
