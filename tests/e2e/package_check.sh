#!/usr/bin/env bash
# The real stub checks its own file: an intact package runs without a word,
# a changed byte past offset 40 is reported as damage (in the packed program
# part too, before any of it runs), and changes in DOS header fields that the
# loader ignores are not.
source "$(dirname "$0")/lib.sh"
work=$(e2e_workdir package_check)
shots=$(screenshot_dir)

make_package --out "$work/intact.exe" --variable "%Product%=Demo"
make_package --out "$work/damaged.exe" --variable "%Product%=Demo" --damage 100
make_package --out "$work/damaged-script.exe" --variable "%Product%=Demo" --damage -1
# The middle of the packed program part: the last section of the stub.
packed_middle=$(python3 - "$stub" <<'PYTHON'
import struct, sys
image = open(sys.argv[1], "rb").read()
pe = struct.unpack_from("<I", image, 0x3C)[0]
count, optional_size = struct.unpack_from("<HxxxxxxxxxxxxH", image, pe + 6)
table = pe + 24 + optional_size
for i in range(count):
    name, size, _, raw_size, raw_at = struct.unpack_from("<8sIIII", image, table + 40 * i)
    if name.rstrip(b"\0") == b".pack":
        print(raw_at + size // 2)
PYTHON
)
make_package --out "$work/damaged-code.exe" --variable "%Product%=Demo" --damage "$packed_middle"
make_package --out "$work/dos-field.exe" --variable "%Product%=Demo" --damage 5 --damage 17

for quiet in intact dos-field; do
  driver launch "$(winpath "$work/$quiet.exe")" "" wait-exit 0 30 || fail "$quiet package did not end quietly"
done

for damaged in damaged damaged-script damaged-code; do
  driver launch "$(winpath "$work/$damaged.exe")" "" \
    wait-message-box 30 \
    expect-message-box "Carrowsetup" "The installer file is damaged!" stop \
    screenshot "$(winpath "$shots/$damaged-package.png")" \
    press 1 \
    wait-exit 0 30 || fail "$damaged package"
done
echo "package check: all cases passed"
