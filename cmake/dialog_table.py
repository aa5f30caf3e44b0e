#!/usr/bin/env python3
"""Turns the dialog templates of a compiled resource file (.res) into C++
data: the templates' bytes, each at a 4-byte boundary, and an index by id.
The stub keeps them among its packed constant data instead of in its
resource section, which stays unpacked for the system's own readers."""
import struct
import sys

RT_DIALOG = 5


def read_name(data, at):
    """A resource type or name: an ordinal (0xFFFF, id) or a UTF-16 string."""
    if struct.unpack_from("<H", data, at)[0] == 0xFFFF:
        return struct.unpack_from("<H", data, at + 2)[0], at + 4
    end = at
    while struct.unpack_from("<H", data, end)[0]:
        end += 2
    return None, end + 2


def dialogs(res):
    at = 0
    while at + 8 <= len(res):
        data_size, header_size = struct.unpack_from("<II", res, at)
        kind, after = read_name(res, at + 8)
        name, _ = read_name(res, after)
        body = res[at + header_size:at + header_size + data_size]
        if kind == RT_DIALOG and name is not None:
            yield name, body
        at += (header_size + data_size + 3) & ~3


def main(res_path, out_path):
    found = sorted(dialogs(open(res_path, "rb").read()))
    blob, index = bytearray(), []
    for name, body in found:
        index.append((name, len(blob)))
        blob += body + b"\0" * (-len(body) % 4)
    rows = ",\n".join("    " + ", ".join(str(b) for b in blob[i:i + 24]) for i in range(0, len(blob), 24))
    entries = "\n".join("    {%d, %d}," % entry for entry in index)
    with open(out_path, "w") as out:
        out.write("// Made by cmake/dialog_table.py from the dialog templates; do not edit.\n")
        out.write('#include "wizard/dialog_templates.h"\n\n')
        out.write("alignas(4) const unsigned char kDialogTemplateBytes[] = {\n%s};\n\n" % rows)
        out.write("const DialogTemplateEntry kDialogTemplates[] = {\n%s\n};\n\n" % entries)
        out.write("const int kDialogTemplateCount = %d;\n" % len(index))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
