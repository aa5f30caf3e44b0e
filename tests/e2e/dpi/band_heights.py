"""Prints the heights of the header band and of the button band in a
picture of a wizard window, as the driver writes them (truecolour PNG, rows
unfiltered). Each band is measured just inside its left edge, where no
label reaches: the rows in its colour from its top (header) or from its
bottom (button band) on, across the etched line that may cross it.
    band_heights.py PICTURE HEADER-RRGGBB BAND-RRGGBB"""
import struct
import sys
import zlib


def read_rows(path):
    data = open(path, "rb").read()
    at, idat, width, height = 8, b"", 0, 0
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height = struct.unpack(">II", body[:8])
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = 1 + 3 * width
    return [[raw[y * stride + 1 + 3 * x:y * stride + 4 + 3 * x] for x in range(width)] for y in range(height)]


# The etched separator lines are two pixels high at most dots per inch.
LINE_ROOM = 3


def run_length(rows, colour, from_bottom):
    places = [(x, y) for y, row in enumerate(rows) for x, pixel in enumerate(row) if pixel == colour]
    if not places:
        return 0
    column = min(x for x, _ in places) + 1
    ys = sorted((y for x, y in places if x == column), reverse=from_bottom)
    if not ys:
        return 0
    end = 1
    while end < len(ys) and abs(ys[end] - ys[end - 1]) <= LINE_ROOM:
        end += 1
    return abs(ys[end - 1] - ys[0]) + 1


rows = read_rows(sys.argv[1])
header, band = (bytes.fromhex(value) for value in sys.argv[2:4])
print(run_length(rows, header, False), run_length(rows, band, True))
