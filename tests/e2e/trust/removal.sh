# Removal and rollback touch only what the installation made: a folder that
# was there before keeps what the user put in it, and a rolled-back shared
# file is asked about like in the uninstaller.

# The user's own folder named as the install folder: the product goes, the
# folder stays with the user's files, and the leftover view never offers it.
row_existing_install_folder_not_offered() {
  local product="CarrowE2E Trust Existing" folder="$program_files/CarrowE2E Existing Home"
  clear_places "$folder" "$uninstall_root\\$product"
  mkdir -p "$folder/notes" payload
  echo mine >"$folder/notes/mine.txt"
  echo ours >payload/readme.txt
  [ "$(id -u)" -eq 0 ] && chown -R "$test_user" "$folder"
  keep "$folder"
  build_product_package "$product" "CarrowE2E Existing Home" </dev/null
  install_through setup.exe "$product"
  tr -d '\r' <"$folder/uninstall.log" | grep -qxF 'a,C:\Program Files (x86)\CarrowE2E Existing Home\' ||
    fail "the existing folder is not marked as existing in the log"
  remove_registered "$product"
  expect_gone "$folder/readme.txt" "$uninstall_root\\$product"
}

# A cancelled installation's rollback meets the shared file it placed and
# asks, without an owner window, whether to remove it; Yes takes the file,
# its folder and its count.
row_rollback_asks_shared_file_question() {
  local product="CarrowE2E Trust Rollback" folder="$program_files/CarrowE2E Trust Rollback"
  local shared_folder="$program_files/CarrowE2E Rollback Shared" caption="CarrowE2E Trust Rollback Setup"
  local shared_win='C:\Program Files (x86)\CarrowE2E Rollback Shared\rollback_shared.dll'
  local counts='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\SharedDLLs'
  clear_places "$folder" "$shared_folder" "$uninstall_root\\$product"
  run_wine reg delete "$counts" /v "$shared_win" /f /reg:32 >/dev/null 2>&1 || true
  mkdir -p shared payload "$folder"
  echo library >shared/rollback_shared.dll
  echo blocked >payload/blocked.txt
  # A folder the installation cannot write into stops it; No rolls it back.
  mkdir -p "$folder/blocked.txt"
  keep "$folder"
  build_row_package <<TOML
[product]
name = "$product"
install-folder = "<ProgramFiles>\\\\CarrowE2E Trust Rollback"
uninstaller = "uninstall.exe"
[wizard]
pages = ["installing", "finish"]
[[files]]
source = "shared"
target = "<ProgramFiles>\\\\CarrowE2E Rollback Shared"
shared = true
[[files]]
source = "payload"
TOML
  [ "$(id -u)" -eq 0 ] && chown -R "$test_user" "$row"
  driver launch "$(winpath "$row/setup.exe")" "" wait-window "$caption" "#32770" $row_limit \
    wait-message-box $row_limit print-message-box press 7 \
    wait-window "Shared File Detected" "#32770" $row_limit click 1 wait-exit 0 $row_limit ||
    fail "the rollback did not ask about the shared file"
  expect_gone "$shared_folder" "$uninstall_root\\$product"
  ! run_wine reg query "$counts" /v "$shared_win" /reg:32 >/dev/null 2>&1 || fail "the shared count stayed"
}
