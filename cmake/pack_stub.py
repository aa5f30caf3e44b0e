#!/usr/bin/env python3
"""Packs the linked stub: deflates its packed sections (code in .ptext,
constant data in .prdata; cmake/stub_sections.ld) into a new section
".pack", leaves their address ranges empty in the file, and fills the packed
image record that the entry routine reads to inflate them back in place.
Addresses do not move; only the file shrinks."""
import struct
import sys
import zlib

PACKED = (b".ptext", b".prdata")
SIGNATURE = b"CRWPACK\0"
SECTION_HEADER = struct.Struct("<8sIIIIIIHHI")
RECORD_SECTION = struct.Struct("<IIIII")
READ_ONLY_DATA = 0x40000040  # initialised data, readable


def align(value, alignment):
    return (value + alignment - 1) // alignment * alignment


def main(path):
    image = bytearray(open(path, "rb").read())
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    count, optional_size = struct.unpack_from("<H", image, pe + 6)[0], struct.unpack_from("<H", image, pe + 20)[0]
    optional = pe + 24
    section_alignment, file_alignment = struct.unpack_from("<II", image, optional + 32)
    headers_size = struct.unpack_from("<I", image, optional + 60)[0]
    directory_count = struct.unpack_from("<I", image, optional + 92)[0]
    directories = [struct.unpack_from("<II", image, optional + 96 + 8 * i) for i in range(directory_count)]
    table = optional + optional_size
    sections = [list(SECTION_HEADER.unpack_from(image, table + 40 * i)) for i in range(count)]
    if table + 40 * (count + 1) > headers_size:
        sys.exit("pack_stub: no room for another section header")

    def raw(section):
        return bytes(image[section[4]:section[4] + section[3]])

    blobs, records, pack_data = [], [], bytearray()
    pack_address = align(max(s[2] + max(s[1], s[3]) for s in sections), section_alignment)
    for section in sections:
        name = section[0].rstrip(b"\0")
        if name not in PACKED:
            continue
        for address, size in directories:
            if size and section[2] <= address < section[2] + section[1]:
                sys.exit("pack_stub: a data directory points into %s" % name.decode())
        content = raw(section)[:section[1]].ljust(section[1], b"\0")
        packer = zlib.compressobj(9, zlib.DEFLATED, -15, 9)
        blob = packer.compress(content) + packer.flush()
        records.append((section[2], len(content), pack_address + len(pack_data), len(blob), zlib.adler32(content)))
        pack_data += blob.ljust(align(len(blob), 4), b"\0")
        section[3] = section[4] = 0  # its bytes come from the pack now

    data = next(s for s in sections if s[0].rstrip(b"\0") == b".data")
    at = raw(data).find(SIGNATURE)
    if at < 0 or not records:
        sys.exit("pack_stub: no packed image record or nothing to pack")
    record_offset = data[4] + at + len(SIGNATURE)

    pack = [b".pack\0\0\0", len(pack_data), pack_address, align(len(pack_data), file_alignment), 0, 0, 0, 0, 0,
            READ_ONLY_DATA]
    contents = {id(s): raw(s) for s in sections}
    for i, record in enumerate(records):
        struct.pack_into("<IIIII", image, record_offset + RECORD_SECTION.size * i, *record)
    contents[id(data)] = raw(data)  # with the record filled in
    contents[id(pack)] = bytes(pack_data)
    sections.append(pack)

    out = bytearray(image[:headers_size])
    for section in sections:
        if not section[3]:
            continue
        section[4] = len(out)
        out += contents[id(section)].ljust(align(len(contents[id(section)]), file_alignment), b"\0")
        section[3] = align(len(contents[id(section)]), file_alignment)
    for i, section in enumerate(sections):
        SECTION_HEADER.pack_into(out, table + 40 * i, *section)
    struct.pack_into("<H", out, pe + 6, len(sections))
    struct.pack_into("<I", out, optional + 56, align(pack_address + len(pack_data), section_alignment))
    open(path, "wb").write(out)


if __name__ == "__main__":
    main(sys.argv[1])
