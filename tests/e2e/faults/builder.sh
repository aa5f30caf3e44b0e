# Rows of packages at the limits of what the builder writes and the stub
# reads.

# A sparse file of the size with a few marked bytes, among them one on each
# side of the 1 GiB mark: a window placed wrong shows as a marker moved or lost.
sparse_marked_file() {  # PATH SIZE
  local mark offset
  truncate -s "$2" "$1"
  for offset in 0 $(((1 << 30) - 1)) $((1 << 30)) $(($2 / 2 + 4097)) $(($2 - 8)); do
    mark=$(printf 'm%07x' $((offset & 0xfffffff)) | head -c 8)
    printf '%s' "$mark" | dd of="$1" bs=1 seek="$offset" conv=notrunc status=none
  done
}

# Past a gigabyte the program could not map its package whole, nor hold a
# compressed file's content in one block: a package of 1.4 GiB (a raw file of
# 1400 MiB and a compressed one of 1.5 GiB) installs and is removed. Both
# sources are sparse, so the row costs the disk only the package and the two
# installed files, for the moments it runs.
row_package_past_a_gigabyte_installs() {
  local product="CarrowE2E Large Package" folder="$program_files/CarrowE2E Large Package"
  local row_limit=300  # gigabytes to write under Wine
  local free_kib
  free_kib=$(df -Pk "$row" | awk 'NR == 2 { print $4 }')
  if [ "$free_kib" -lt $((6 << 20)) ]; then
    echo "skipped: $((free_kib >> 20)) GiB free where the row needs 6"
    return 0
  fi
  clear_places "$folder" "$uninstall_root\\$product"
  mkdir -p raw packed
  sparse_marked_file raw/raw.bin $((1400 << 20))
  sparse_marked_file packed/packed.bin $((1536 << 20))
  build_row_package <<TOML
[product]
name = "$product"
[wizard]
pages = ["installing", "finish"]
[[files]]
source = "raw"
compress = false
[[files]]
source = "packed"
level = 1
TOML
  [ "$(stat -c %s setup.exe)" -gt $((1400 << 20)) ] || fail "the package is smaller than its raw file"
  install_through setup.exe "$product"
  cmp raw/raw.bin "$folder/raw.bin" || fail "the raw file was not installed as it was packed"
  cmp packed/packed.bin "$folder/packed.bin" || fail "the compressed file was not installed as it was packed"
  remove_registered "$product"
  expect_gone "$folder" "$uninstall_root\\$product"
  rm -f setup.exe  # the work folder stays until the next run
}
