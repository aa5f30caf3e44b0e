#!/usr/bin/env python3
"""Packs the linked stub: deflates its packed sections (code in .ptext,
constant data in .prdata; cmake/stub_sections.ld) and its import table into a
new section ".pack", leaves their address ranges empty in the file, and fills
the packed image record (the last of the unpacked constants) that the entry
routine reads to inflate them back (the sections in place, the import table
into a buffer). The system binds only the imports the unpacked code calls, through a
small table of their own in ".pack"; the entry routine binds the rest from
the inflated table. Addresses do not move; only the file shrinks. The record
also carries the Adler-32 of what the system and the entry routine read
before any packed byte is checked, the record itself up to that check."""
import os
import struct
import subprocess
import sys
import tempfile
import zlib

PACKED = (b".ptext", b".prdata")
SIGNATURE = b"CRWPACK\0"
SECTION_HEADER = struct.Struct("<8sIIIIIIHHI")
RECORD_SECTION = struct.Struct("<IIIII")
RECORD_TAIL = struct.Struct("<I8II")  # import directory, four checked ranges, their check
READ_ONLY_DATA = 0x40000040  # initialised data, readable
IMPORT_DESCRIPTOR = struct.Struct("<IIIII")  # lookups, time, chain, name, slots
IMPORT_DIRECTORY = 1
UNPACKED = (b".text", b".rdata")  # what runs, and what it reads, before the check


def align(value, alignment):
    return (value + alignment - 1) // alignment * alignment


CALL_OPCODE = 0xE8  # a call with a 32-bit operand (format/packed_image.h)
CALL_SIZE = 5


def with_call_operands_from_start(content):
    """Every call's operand as its target's distance from the content's start
    instead of from the call's end: calls of one function then share their
    bytes, and the code deflates about 5 % smaller. The entry routine turns
    the same operands back, so bytes that only look like a call survive."""
    content, at = bytearray(content), 0
    while at + CALL_SIZE <= len(content):
        if content[at] == CALL_OPCODE:
            operand = struct.unpack_from("<I", content, at + 1)[0]
            struct.pack_into("<I", content, at + 1, (operand + at + CALL_SIZE) & 0xFFFFFFFF)
            at += CALL_SIZE
        else:
            at += 1
    return bytes(content)


def deflated(content):
    """A raw deflate stream, by zopfli: its search for the shortest encoding
    makes the stub about 1 KB smaller than zlib's best level does."""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "section")
        open(path, "wb").write(content)
        try:
            return subprocess.run(["zopfli", "--deflate", "-c", path], check=True, capture_output=True).stdout
        except (OSError, subprocess.CalledProcessError) as error:
            sys.exit("pack_stub: zopfli did not deflate (scripts/setup.sh installs it): %s" % error)


class Image:
    def __init__(self, path):
        self.bytes = bytearray(open(path, "rb").read())
        self.pe = self.u32(0x3C)
        count, optional_size = self.u16(self.pe + 6), self.u16(self.pe + 20)
        self.optional = self.pe + 24
        self.base = self.u32(self.optional + 28)
        self.section_alignment, self.file_alignment = struct.unpack_from("<II", self.bytes, self.optional + 32)
        self.headers_size = self.u32(self.optional + 60)
        self.directories = [list(struct.unpack_from("<II", self.bytes, self.optional + 96 + 8 * i))
                            for i in range(self.u32(self.optional + 92))]
        self.table = self.optional + optional_size
        self.sections = [list(SECTION_HEADER.unpack_from(self.bytes, self.table + 40 * i)) for i in range(count)]
        if self.table + 40 * (count + 1) > self.headers_size:
            sys.exit("pack_stub: no room for another section header")

    def u16(self, offset):
        return struct.unpack_from("<H", self.bytes, offset)[0]

    def u32(self, offset):
        return struct.unpack_from("<I", self.bytes, offset)[0]

    def section(self, name):
        return next(s for s in self.sections if s[0].rstrip(b"\0") == name)

    def holding(self, address):
        return next(s for s in self.sections if s[2] <= address < s[2] + s[1])

    def raw(self, section):
        return bytes(self.bytes[section[4]:section[4] + section[3]])

    def loaded(self, section):
        """The section's bytes as they lie in memory."""
        return self.raw(section)[:section[1]].ljust(section[1], b"\0")

    def offset(self, address):
        section = self.holding(address)
        return section[4] + address - section[2]

    def text(self, address):
        at = self.offset(address)
        return bytes(self.bytes[at:self.bytes.index(b"\0", at)])


def read_imports(image):
    """Each imported library: its name, its slots' address and, a slot at a
    time, the address of the lookup entry and the function's name."""
    imports, at = [], image.offset(image.directories[IMPORT_DIRECTORY][0])
    while True:
        lookups, _, _, name, slots = IMPORT_DESCRIPTOR.unpack_from(image.bytes, at)
        if not name:
            return imports
        functions, lookup = [], lookups
        while image.u32(image.offset(lookup)):
            entry = image.u32(image.offset(lookup))
            if entry & 0x80000000:
                sys.exit("pack_stub: an import by ordinal")
            functions.append((lookup, image.text(entry + 2)))
            lookup += 4
        imports.append((image.text(name), slots, functions))
        at += IMPORT_DESCRIPTOR.size


def called_slots(image, imports):
    """The slots whose address the unpacked code or data holds: the functions
    called before the entry routine has bound the rest."""
    held = set()
    for section in image.sections:
        if section[0].rstrip(b"\0") not in UNPACKED + (b".data",):
            continue
        content = image.raw(section)
        held.update(struct.unpack_from("<I", content, i)[0] for i in range(len(content) - 3))
    return {slots + 4 * i for _, slots, functions in imports for i in range(len(functions))
            if image.base + slots + 4 * i in held}


def boot_import_table(imports, kept, address):
    """An import table of the kept slots only, one descriptor for each run of
    neighbouring slots, as it lies at the address given."""
    runs = []
    for library, slots, functions in imports:
        for i, (_, function) in enumerate(functions):
            if slots + 4 * i not in kept:
                continue
            if runs and runs[-1][0] == library and runs[-1][1] + 4 * len(runs[-1][2]) == slots + 4 * i:
                runs[-1][2].append(function)
            else:
                runs.append((library, slots + 4 * i, [function]))
    descriptors_size = IMPORT_DESCRIPTOR.size * (len(runs) + 1)
    lookups_size = sum(4 * (len(functions) + 1) for _, _, functions in runs)
    names, library_names = bytearray(), {}

    def name_at(text, hint=b""):
        at = address + descriptors_size + lookups_size + len(names)
        names.extend(hint + text + b"\0" + b"\0" * ((len(hint) + len(text) + 1) % 2))
        return at

    def library_name_at(library):
        if library not in library_names:
            library_names[library] = name_at(library)
        return library_names[library]

    descriptors, lookups = bytearray(), bytearray()
    for library, slot, functions in runs:
        lookup = address + descriptors_size + len(lookups)
        lookups += b"".join(struct.pack("<I", name_at(f, b"\0\0")) for f in functions) + b"\0" * 4
        descriptors += IMPORT_DESCRIPTOR.pack(lookup, 0, 0, library_name_at(library), slot)
    descriptors += b"\0" * IMPORT_DESCRIPTOR.size
    return bytes(descriptors + lookups + names), descriptors_size


def import_section_to_pack(image, imports):
    """The import section with its slots and hints cleared: the entry routine
    reads only the descriptors, lookup entries and names."""
    section = image.holding(image.directories[IMPORT_DIRECTORY][0])
    content = bytearray(image.loaded(section))
    for _, slots, functions in imports:
        content[slots - section[2]:slots - section[2] + 4 * len(functions)] = b"\0" * 4 * len(functions)
        for lookup, _ in functions:
            hint = image.u32(image.offset(lookup)) - section[2]
            content[hint:hint + 2] = b"\0\0"
    return section, bytes(content)


def main(path):
    image = Image(path)
    records, pack_data = [], bytearray()
    pack_address = align(max(s[2] + max(s[1], s[3]) for s in image.sections), image.section_alignment)

    def pack(section, content):
        blob = deflated(with_call_operands_from_start(content))
        record = (section[2], len(content), pack_address + len(pack_data), len(blob), zlib.adler32(content))
        pack_data.extend(blob.ljust(align(len(blob), 4), b"\0"))
        section[3] = section[4] = 0  # its bytes come from the pack now
        return record

    for name in PACKED:
        section = image.section(name)
        for address, size in image.directories:
            if size and section[2] <= address < section[2] + section[1]:
                sys.exit("pack_stub: a data directory points into %s" % name.decode())
        records.append(pack(section, image.loaded(section)))

    imports = read_imports(image)
    import_directory = image.directories[IMPORT_DIRECTORY][0]
    import_section, import_content = import_section_to_pack(image, imports)
    records.append(pack(import_section, import_content))
    table_address = pack_address + len(pack_data)
    table, descriptors_size = boot_import_table(imports, called_slots(image, imports), table_address)
    pack_data += table
    image.directories[IMPORT_DIRECTORY] = [table_address, descriptors_size]

    constants = image.section(b".rdata")
    at = image.raw(constants).find(SIGNATURE)
    if at < 0:
        sys.exit("pack_stub: no packed image record")
    record_offset = constants[4] + at + len(SIGNATURE)
    check_offset = record_offset + RECORD_SECTION.size * len(records) + RECORD_TAIL.size - 4
    # The constants are checked around the check, which lies among them.
    code = image.section(b".text")
    check_address = constants[2] + check_offset - constants[4]
    after_check = check_address + 4
    checked = [(code[2], code[1]), (constants[2], check_address - constants[2]),
               (after_check, constants[2] + constants[1] - after_check), (table_address, len(table))]
    ranges = [value for start, size in checked for value in (start, size)]
    for i, record in enumerate(records):
        RECORD_SECTION.pack_into(image.bytes, record_offset + RECORD_SECTION.size * i, *record)
    RECORD_TAIL.pack_into(image.bytes, record_offset + RECORD_SECTION.size * len(records), import_directory,
                          *ranges, 0)
    check = 1
    loaded_constants = image.loaded(constants)
    for content in (image.loaded(code), loaded_constants[:check_address - constants[2]],
                    loaded_constants[after_check - constants[2]:], table):
        check = zlib.adler32(content, check)
    struct.pack_into("<I", image.bytes, check_offset, check)

    pack_section = [b".pack\0\0\0", len(pack_data), pack_address, 0, 0, 0, 0, 0, 0, READ_ONLY_DATA]
    contents = {id(s): image.raw(s) for s in image.sections}  # the record filled in
    contents[id(pack_section)] = bytes(pack_data)
    image.sections.append(pack_section)
    pack_section[3] = len(pack_data)
    write(image, contents, path)


def write(image, contents, path):
    out = bytearray(image.bytes[:image.headers_size])
    for section in image.sections:
        if not section[3]:
            continue
        content = contents[id(section)]
        section[4] = len(out)
        section[3] = align(len(content), image.file_alignment)
        out += content.ljust(section[3], b"\0")
    for i, section in enumerate(image.sections):
        SECTION_HEADER.pack_into(out, image.table + 40 * i, *section)
    for i, (address, size) in enumerate(image.directories):
        struct.pack_into("<II", out, image.optional + 96 + 8 * i, address, size)
    struct.pack_into("<H", out, image.pe + 6, len(image.sections))
    last = image.sections[-1]
    struct.pack_into("<I", out, image.optional + 56, align(last[2] + last[1], image.section_alignment))
    open(path, "wb").write(out)


if __name__ == "__main__":
    main(sys.argv[1])
