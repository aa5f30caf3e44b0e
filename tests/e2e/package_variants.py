#!/usr/bin/env python3
"""Damaged and hostile copies of a real setup package, for hostile_input.sh.

  package_variants.py regions PACKAGE INSPECT_JSON   prints "name offset" lines
  package_variants.py cut PACKAGE LENGTH OUT
  package_variants.py flip PACKAGE OFFSET OUT        inverts one byte
  package_variants.py put32 PACKAGE OFFSET VALUE OUT writes a u32 and fixes the checksum
  package_variants.py grow-record PACKAGE INDEX OUT  makes script record INDEX run past the end

Offsets come from the package's own layout: the PE section table of the stub
and the archive as carrow-build inspect --json reports it.
"""
import json
import struct
import sys
import zlib

CHECKSUM_FIELD = 0x24
CHECKSUM_START = 40
SCRIPT_SIZE_FIELD = 0x1C
ARCHIVE_HEADER_SIZE = 12
RECORD_HEAD_SIZE = 8
SYNC_FLUSH_MARKER = b"\x00\x00\xff\xff"


def sections(image):
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    count, optional_size = struct.unpack_from("<HxxxxxxxxxxxxH", image, pe + 6)
    table = pe + 24 + optional_size
    found = {}
    for i in range(count):
        name, _, address, raw_size, raw_at = struct.unpack_from("<8sIIII", image, table + 40 * i)
        if raw_size:
            found[name.rstrip(b"\0").decode()] = (raw_at, raw_size, address)
    return pe, found


def import_table(image, pe, found):
    """File offsets of the import table the system binds: its first
    descriptor and the first function name it imports."""
    def offset(address):
        return next(at + address - start for at, size, start in found.values() if start <= address < start + size)
    directory = offset(struct.unpack_from("<I", image, pe + 24 + 104)[0])
    first_lookup = struct.unpack_from("<I", image, offset(struct.unpack_from("<I", image, directory)[0]))[0]
    return directory, offset(first_lookup) + 2


def regions(image, report):
    pe, found = sections(image)
    archive = report["header"]["archive-offset"]
    script = archive + report["archive"]["script-offset"]
    text_at, text_size, _ = found[".text"]
    import_descriptor, import_name = import_table(image, pe, found)
    record = image.index(b"CRWPACK\0", found[".rdata"][0])  # last among the unpacked constants
    layout = {
        "dos_magic": 0,
        "dos_ignored": 5,
        "archive_offset_high": 0x13,
        "script_size_high": SCRIPT_SIZE_FIELD + 3,
        "checksum": CHECKSUM_FIELD,
        "dos_tail": 0x3D,
        "pe_machine": pe + 4,
        "pe_time_stamp": pe + 8,
        "boot_code": text_at + text_size * 2 // 3,
        "boot_code_start": text_at + 16,
        "import_time_stamp": import_descriptor + 4,
        "import_name": import_name,
        "packed_record": record + 16,
        "constant_data": record - 16,  # not the texts the damage is reported with
        "resources": found[".rsrc"][0] + found[".rsrc"][1] // 2,
        "packed_program": found[".pack"][0] + found[".pack"][1] // 2,
        "stub_end": archive - 1,
        "archive_header": archive + 2,
        "script_offset_field": archive + 4,
        "first_entry_offset_field": archive,
        "entry_area": (archive + ARCHIVE_HEADER_SIZE + script) // 2,
        "group_end_field": archive + report["archive"]["first-entry-offset"],
        "script_prefix": script + 1,
        "script_stream": (script + len(image)) // 2,
        "last_byte": len(image) - 1,
        "file_size": len(image),
        "script_end": report["archive"]["script-offset"],
    }
    for name, offset in layout.items():
        print(name, offset)


def fix_checksum(image):
    struct.pack_into("<I", image, CHECKSUM_FIELD, zlib.adler32(bytes(image[CHECKSUM_START:])) & 0xFFFFFFFF)


def archive_start(image):
    return struct.unpack_from("<H", image, 0x12)[0]


def grow_record(image, index):
    """Record INDEX of the script claims more bytes than the script holds."""
    start = archive_start(image)
    script_at = start + struct.unpack_from("<I", image, start + 4)[0]
    stream = bytes(image[script_at + 4:])
    script = bytearray(zlib.decompressobj().decompress(stream))
    position = 0
    for _ in range(index):
        position += RECORD_HEAD_SIZE + struct.unpack_from("<I", script, position + 4)[0]
    struct.pack_into("<I", script, position + 4, len(script))
    packer = zlib.compressobj(9)
    packed = packer.compress(bytes(script)) + packer.flush(zlib.Z_SYNC_FLUSH)
    assert packed.endswith(SYNC_FLUSH_MARKER)
    out = image[:script_at] + struct.pack("<I", len(script)) + packed
    struct.pack_into("<I", out, SCRIPT_SIZE_FIELD, len(script))
    return out


def main(argv):
    command, package = argv[1], argv[2]
    image = bytearray(open(package, "rb").read())
    if command == "regions":
        regions(image, json.load(open(argv[3])))
        return
    if command == "cut":
        image = image[: int(argv[3])]
    elif command == "flip":
        image[int(argv[3])] ^= 0xFF
    elif command == "put32":
        struct.pack_into("<I", image, int(argv[3]), int(argv[4], 0))
        fix_checksum(image)
    elif command == "grow-record":
        image = grow_record(image, int(argv[3]))
        fix_checksum(image)
    else:
        sys.exit("unknown command " + command)
    open(argv[-1], "wb").write(image)


if __name__ == "__main__":
    main(sys.argv)
