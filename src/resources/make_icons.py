#!/usr/bin/env python3
"""Writes the program's two icons as 16-colour .ico files, each with a 32x32
and a 16x16 image: program.ico (a package) and uninstaller.ico (the same
package with a red cross). The uninstaller writes the images of the second
over those of the first in its own copy, so both files must keep the same
image sizes and order. Run from this folder after changing a picture:
    python3 make_icons.py
"""
import struct

# The standard 16-colour palette, as (red, green, blue).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, DARK_YELLOW, GREY, RED, YELLOW, WHITE = 0, 3, 8, 9, 11, 15
TRANSPARENT = None

ICON_HEADER_SIZE = 6
DIRECTORY_ENTRY_SIZE = 16
BITMAP_HEADER_SIZE = 40


def package_picture(size):
    """A closed box seen from the front: a yellow face with a dark lid and
    a black outline, on a transparent ground."""
    pixels = [[TRANSPARENT] * size for _ in range(size)]
    edge = size // 8
    lid = size // 3
    for y in range(edge, size - edge):
        for x in range(edge, size - edge):
            outline = y in (edge, size - edge - 1) or x in (edge, size - edge - 1)
            if outline or y == lid:
                pixels[y][x] = BLACK
            elif y < lid:
                pixels[y][x] = DARK_YELLOW
            else:
                pixels[y][x] = YELLOW
    # The tape across the lid and down the face.
    middle = size // 2
    for y in range(edge + 1, size - edge - 1):
        if y != lid:
            pixels[y][middle] = GREY
    return pixels


def uninstaller_picture(size):
    """The package with a red cross over it."""
    pixels = package_picture(size)
    width = max(1, size // 16)
    low, high = size // 4, size - size // 4
    for y in range(low, high):
        for x in (y, low + high - 1 - y):
            for w in range(-width, width + 1):
                if 0 <= x + w < size:
                    pixels[y][x + w] = RED
    return pixels


def image_bytes(pixels):
    size = len(pixels)
    header = struct.pack("<IiiHHIIiiII", BITMAP_HEADER_SIZE, size, 2 * size, 1, 4,
                         0, 0, 0, 0, 16, 0)
    palette = b"".join(struct.pack("BBBB", b, g, r, 0) for r, g, b in PALETTE)
    colour_rows, mask_rows = [], []
    mask_stride = ((size + 31) // 32) * 4
    for row in reversed(pixels):  # bitmaps run bottom-up
        nibbles = [WHITE if p is TRANSPARENT else p for p in row]
        colour_rows.append(bytes((nibbles[i] << 4) | nibbles[i + 1] for i in range(0, size, 2)))
        bits = 0
        for x, p in enumerate(row):
            if p is TRANSPARENT:
                bits |= 1 << (mask_stride * 8 - 1 - x)
        mask_rows.append(bits.to_bytes(mask_stride, "big"))
    # Transparent pixels are black in the colour plane, so that the mask
    # shows the screen through them unchanged.
    colour = bytearray(b"".join(colour_rows))
    for y, row in enumerate(reversed(pixels)):
        for x, p in enumerate(row):
            if p is TRANSPARENT:
                index = y * (size // 2) + x // 2
                colour[index] &= 0x0F if x % 2 == 0 else 0xF0
    return header + palette + bytes(colour) + b"".join(mask_rows)


def icon_file(pictures):
    images = [image_bytes(p) for p in pictures]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = ICON_HEADER_SIZE + DIRECTORY_ENTRY_SIZE * len(images)
    for pixels, data in zip(pictures, images):
        size = len(pixels)
        out += struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(data), offset)
        offset += len(data)
    return out + b"".join(images)


def main():
    sizes = (32, 16)
    for name, picture in (("program.ico", package_picture), ("uninstaller.ico", uninstaller_picture)):
        data = icon_file([picture(s) for s in sizes])
        with open(name, "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
