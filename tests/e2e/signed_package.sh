#!/usr/bin/env bash
# A package signed after the build, as a publisher ships it: with a
# certificate made here (no key lives in the tree) the signature verifies,
# the package checks itself, installs and leaves an unsigned uninstaller; a
# package signed twice or re-signed checks itself too; a changed byte in the
# header, the stub, the archive, the script or the signer's padding is
# damage.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/prefix_state.sh"
source "$(dirname "$0")/row_lib.sh"
row=$(e2e_workdir signed_package)
cd "$row"
builder="$CARROW_BUILD/builder/carrow-build"
product="CarrowE2E Signed"
folder="$program_files/$product"
clear_places "$folder" "$uninstall_root\\$product"

openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out cert.pem -days 2 -subj "/CN=$product" \
  2>/dev/null || fail "no test certificate"
sign() {  # IN OUT [OPTION...]
  local in=$1 out=$2
  shift 2
  osslsigncode sign -certs cert.pem -key key.pem -h sha256 "$@" -in "$in" -out "$out" >/dev/null ||
    fail "osslsigncode could not sign $in"
  osslsigncode verify -CAfile cert.pem -in "$out" >/dev/null || fail "the signature of $out does not verify"
}

mkdir -p payload
echo ours >payload/readme.txt
build_row_package <<TOML
[product]
name = "$product"
install-folder = "<ProgramFiles>\\\\$product"
uninstaller = "uninstall.exe"
[wizard]
pages = ["installing", "finish"]
[[files]]
source = "payload"
TOML
sign setup.exe signed.exe
sign signed.exe nested.exe -nest
sign signed.exe resigned.exe

for package in signed nested resigned; do
  "$builder" inspect --verify --json "$package.exe" >"$package.json" || fail "inspect --verify refused $package.exe"
  python3 - "$package.json" "$package.exe" <<'PYTHON' || fail "inspect did not report the signature of $package.exe"
import json, os, sys
header = json.load(open(sys.argv[1]))["header"]
assert header["signed"] and 0 < header["signature-size"] < os.path.getsize(sys.argv[2]), header
PYTHON
done

# Places in the signed package: name, file offset; each is changed in a copy.
python3 - signed.exe >places.txt <<'PYTHON'
import struct, sys
image = open(sys.argv[1], "rb").read()
archive = struct.unpack_from("<H", image, 0x12)[0]
script = archive + struct.unpack_from("<I", image, archive + 4)[0]
pe = struct.unpack_from("<I", image, 0x3C)[0]
table = struct.unpack_from("<I", image, pe + 24 + 128)[0]
end = table
while image[end - 1] == 0:
    end -= 1
print("header", 0x24)
print("stub", archive // 2)
print("archive", archive + 12 + (script - archive - 12) // 2)
print("script", script + 4 + (end - script - 4) // 2)
if end < table:
    print("padding", table - 1)
PYTHON
grep -q padding places.txt || fail "the package needs no padding; the padding case is not shown"
while read -r name offset; do
  python3 - signed.exe "damaged-$name.exe" "$offset" <<'PYTHON'
import sys
image = bytearray(open(sys.argv[1], "rb").read())
image[int(sys.argv[3])] ^= 0x5a
open(sys.argv[2], "wb").write(image)
PYTHON
  driver launch "$(winpath "$row/damaged-$name.exe")" "" \
    wait-message-box 30 expect-message-box "Carrowsetup" "The installer file is damaged!" stop \
    press 1 wait-exit 0 30 || fail "a changed byte in the $name went unnoticed"
done <places.txt

for package in signed nested; do
  install_through "$row/$package.exe" "$product"
  [ -f "$folder/readme.txt" ] || fail "$package.exe did not install the file"
  uninstaller=$(host_of "$(registered_uninstaller "$product" | tr -d '"')")
  python3 - "$uninstaller" "$row/$package.exe" <<'PYTHON' || fail "the uninstaller of $package.exe is not unsigned"
import struct, sys
image = open(sys.argv[1], "rb").read()
package = open(sys.argv[2], "rb").read()
pe = struct.unpack_from("<I", image, 0x3C)[0]
checksum = struct.unpack_from("<I", image, pe + 24 + 64)[0]
table, table_size = struct.unpack_from("<II", image, pe + 24 + 128)
assert (checksum, table, table_size) == (0, 0, 0), (checksum, table, table_size)
assert len(image) == struct.unpack_from("<H", package, 0x12)[0], len(image)
PYTHON
  remove_registered "$product"
  expect_gone "$folder" "$uninstall_root\\$product"
done
echo "signed package: all cases passed"
