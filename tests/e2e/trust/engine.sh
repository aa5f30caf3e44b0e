# What the install engine records: a log line only for what the
# installation made, so that neither a removal nor a rollback takes away
# what was there before.

# The shared counts that a row looks at start from none.
clear_count() {  # FILE
  run_wine reg delete 'HKLM\Software\Microsoft\Windows\CurrentVersion\SharedDLLs' /v "$1" /f /reg:32 \
    >/dev/null 2>&1 || true
}

# An INI file named without a folder lives in the Windows folder: one that
# was there is changed, never removed; a new one goes with the product.
row_ini_without_folder_kept_in_windows_folder() {
  local product="CarrowE2E Trust Bare Ini" windows="$prefix/drive_c/windows"
  local theirs="$windows/carrow-e2e-theirs.ini" fresh="$windows/carrow-e2e-fresh.ini"
  clear_places "$program_files/$product" "$uninstall_root\\$product" "$fresh"
  printf '[Theirs]\r\nKept=yes\r\n' >"$theirs"
  [ "$(id -u)" -eq 0 ] && chown "$test_user" "$theirs"
  build_product_package "$product" <<TOML
[[ini]]
file = "carrow-e2e-theirs.ini"
section = "Ours"
key = "Added"
value = "yes"
[[ini]]
file = "carrow-e2e-fresh.ini"
section = "Ours"
key = "Added"
value = "yes"
TOML
  install_through setup.exe "$product"
  [ -f "$fresh" ] || fail "the new INI file is not in the Windows folder"
  remove_registered "$product"
  expect_gone "$program_files/$product" "$uninstall_root\\$product" "$fresh"
  [ -f "$theirs" ] && tr -d '\r' <"$theirs" | grep -qx 'Kept=yes' || fail "the INI file that was there went"
  rm -f "$theirs"
}

# Commas that a variable brings into a key path, a value name or an
# association's type name would be read back as some other key or value:
# the removal leaves the key, the value and the class of someone else's
# alone, and what the product made with such names stays.
row_registry_names_with_commas_kept() {
  local product="CarrowE2E Trust Commas" key='HKCU\Software\CarrowE2E\Victim'
  local class='HKCR\CarrowE2E.Victim'
  clear_places "$program_files/$product" "$uninstall_root\\$product" "$key" "$key,1" "$class" "$class,1" \
    'HKCR\.carrowe2ecomma'
  set_value "$key" Kept theirs
  set_value "$class" Kept theirs
  keep "$class"
  build_product_package "$product" <<TOML
[variables]
Whole = "Victim,1"
Part = "Kept,x"
[[registry]]
root = "HKCU"
key = 'Software\\CarrowE2E\\%Whole%'
name = "Ours"
data = "ours"
[[registry]]
root = "HKCU"
key = 'Software\\CarrowE2E\\Victim'
name = "%Part%"
data = "ours"
[[associations]]
extension = ".carrowe2ecomma"
type-name = "CarrowE2E.%Whole%"
description = "ours"
TOML
  install_through setup.exe "$product"
  remove_registered "$product"
  expect_gone "$program_files/$product" "$uninstall_root\\$product" 'HKCR\.carrowe2ecomma'
  expect_value "$key" Kept theirs
  expect_value "$key,1" Ours ours
  expect_value "$key" "Kept,x" ours
  clear_places "$key" "$key,1" "$class,1"
}

# A shared library that the group never replaces, already there and counted
# by nobody, is someone else's: the product neither counts nor logs it, so
# its removal never offers to delete it (nor its folder, which was there).
row_uncounted_shared_file_never_offered() {
  local product="CarrowE2E Trust Shared" common="$program_files/CarrowE2E Common"
  local counts='HKLM\Software\Microsoft\Windows\CurrentVersion\SharedDLLs'
  clear_places "$program_files/$product" "$uninstall_root\\$product" "$common"
  clear_count 'C:\Program Files (x86)\CarrowE2E Common\theirs.dll'
  mkdir -p "$common" common
  echo theirs >"$common/theirs.dll"
  echo ours >common/theirs.dll
  keep "$common/theirs.dll"
  build_product_package "$product" <<TOML
[[files]]
source = "common"
target = "<ProgramFiles>\\\\CarrowE2E Common"
overwrite = "never"
shared = true
TOML
  install_through setup.exe "$product"
  expect_no_value "$counts" 'C:\Program Files (x86)\CarrowE2E Common\theirs.dll'
  remove_registered "$product"
  expect_gone "$program_files/$product" "$uninstall_root\\$product"
}

# A special folder spelt with a step that leads back to it is still that
# folder: the removal never takes it away, though it is empty again.
row_special_folder_spelt_another_way_kept() {
  local product="CarrowE2E Trust Spelt" favorites="$prefix/drive_c/users/$test_user/Favorites"
  clear_places "$program_files/$product" "$uninstall_root\\$product" "$favorites/readme.txt"
  mkdir -p "$favorites"
  [ "$(id -u)" -ne 0 ] || chown "$test_user" "$favorites"
  keep "$favorites"
  build_product_package "$product" <<TOML
[[files]]
source = "payload"
target = "<Favorites>\\\\."
TOML
  install_through setup.exe "$product"
  [ -f "$favorites/readme.txt" ] || fail "the file did not go into the folder"
  remove_registered "$product"
  expect_gone "$program_files/$product" "$uninstall_root\\$product" "$favorites/readme.txt"
}

# The short name of a folder that a shared file of two products lies in,
# as one of them spells it, is counted as the long name the other one
# uses: removing that product leaves the file to the other.
row_shared_file_reached_by_short_name_counted_once() {
  local first="CarrowE2E Trust Long" second="CarrowE2E Trust Short" common="$program_files/CarrowE2E Shared Long"
  local counts='HKLM\Software\Microsoft\Windows\CurrentVersion\SharedDLLs' short
  local library='C:\Program Files (x86)\CarrowE2E Shared Long\lib.dll'
  clear_places "$program_files/$first" "$program_files/$second" "$uninstall_root\\$first" \
    "$uninstall_root\\$second" "$common"
  clear_count "$library"
  mkdir -p "$common" common
  [ "$(id -u)" -ne 0 ] || chown "$test_user" "$common"
  echo ours >common/lib.dll
  printf '@for %%%%I in ("%s") do @echo %%%%~sI\r\n' "${library%\\*}" >short.bat
  short=$(run_wine cmd /c "$(winpath "$row/short.bat")" | tr -d '\r')
  [ -n "$short" ] && [ "$short" != "${library%\\*}" ] || fail "no short name for the folder: $short"
  build_product_package "$first" <<TOML
[[files]]
source = "common"
target = "<ProgramFiles>\\\\CarrowE2E Shared Long"
shared = true
TOML
  install_through setup.exe "$first"
  build_product_package "$second" <<TOML
[[files]]
source = "common"
target = "${short//\\/\\\\}"
shared = true
TOML
  install_through setup.exe "$second"
  expect_value "$counts" "$library" 0x2
  remove_registered "$second"
  [ -f "$common/lib.dll" ] || fail "the shared file went with one of its two products"
  expect_value "$counts" "$library" 0x1
  clear_places "$program_files/$first" "$uninstall_root\\$first" "$common"
  clear_count "$library"
}
