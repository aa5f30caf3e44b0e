# Values that read as nothing, and variables that never stop growing.

# An earlier installation's folder stored as an empty text is no folder:
# the package goes to its default folder and the empty value stays.
row_empty_previous_folder_gives_the_default() {
  local product="CarrowE2E Trust Empty Previous" folder="$program_files/CarrowE2E Trust Empty Previous"
  local place='HKCU\Software\CarrowE2E\Empty Previous'
  clear_places "$folder" "$uninstall_root\\$product" "$place"
  run_wine reg add "$place" /v Folder /t REG_SZ /d "" /f /reg:32 >/dev/null || fail "no empty value"
  mkdir -p payload && echo ours >payload/readme.txt
  keep "$place"
  build_row_package <<TOML
[product]
name = "$product"
uninstaller = "uninstall.exe"
previous-install = { root = "HKCU", key = 'Software\\CarrowE2E\\Empty Previous', value = "Folder" }
[wizard]
pages = ["installing", "finish"]
[[files]]
source = "payload"
TOML
  install_through setup.exe "$product"
  [ -f "$folder/readme.txt" ] || fail "the file did not go to the default folder"
  remove_registered "$product"
  expect_gone "$folder" "$uninstall_root\\$product"
}

# Twenty-six variables each naming the next twice would make a value of
# 2^26 copies: the installation writes a bounded value at once and the
# removal takes it.
row_doubling_variables_stop_growing() {
  local product="CarrowE2E Trust Doubling" folder="$program_files/CarrowE2E Trust Doubling"
  local place='HKCU\Software\CarrowE2E\Doubling' i
  clear_places "$folder" "$uninstall_root\\$product" "$place"
  mkdir -p payload && echo ours >payload/readme.txt
  {
    cat <<TOML
[product]
name = "$product"
uninstaller = "uninstall.exe"
[wizard]
pages = ["installing", "finish"]
[[files]]
source = "payload"
[[registry]]
root = "HKCU"
key = 'Software\\CarrowE2E\\Doubling'
name = "Grown"
data = "%V0%"
[variables]
TOML
    for i in $(seq 0 25); do echo "V$i = \"%V$((i + 1))%%V$((i + 1))%\""; done
  } | build_row_package
  install_through setup.exe "$product"
  local length
  length=$(run_wine reg query "$place" /v Grown /reg:32 | tr -d '\r' | sed -n 's/.*REG_SZ *//p' | wc -c)
  [ "$length" -gt 1000 ] && [ "$length" -lt 200000 ] || fail "the grown value has $length characters"
  remove_registered "$product"
  expect_gone "$folder" "$uninstall_root\\$product" "$place"
}
