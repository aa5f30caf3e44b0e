# The plain case every other row departs from: a product installed beside a
# folder and a key of someone else's, removed whole, the neighbours as they
# were.
row_plain_neighbours_kept() {
  local product="CarrowE2E Trust Plain" folder="$program_files/CarrowE2E Trust Plain"
  clear_places "$folder" "$uninstall_root\\$product" 'HKCU\Software\CarrowE2E\Neighbour'
  mkdir -p "$program_files/CarrowE2E Neighbour" payload
  echo theirs >"$program_files/CarrowE2E Neighbour/data.txt"
  set_value 'HKCU\Software\CarrowE2E\Neighbour' Kept theirs
  echo ours >payload/readme.txt
  keep "$program_files/CarrowE2E Neighbour" 'HKCU\Software\CarrowE2E\Neighbour'
  build_product_package "$product" <<TOML
[[registry]]
root = "HKCU"
key = 'Software\\CarrowE2E\\Neighbour'
name = "Ours"
data = "ours"
TOML
  install_through setup.exe "$product"
  [ -f "$folder/readme.txt" ] || fail "the file was not installed"
  expect_value 'HKCU\Software\CarrowE2E\Neighbour' Ours ours
  remove_registered "$product"
  expect_gone "$folder" "$uninstall_root\\$product"
  expect_no_value 'HKCU\Software\CarrowE2E\Neighbour' Ours
}
