# Hostile or damaged ground under a removal: links planted in the install
# folder, log lines naming a root key, a copy killed halfway, a file turned
# into a folder. The removal never reaches what the installation did not make.

# A small product in FOLDER with readme.txt and data/readme.txt, installed.
install_two_level_product() {  # PRODUCT FOLDER_NAME
  mkdir -p payload/data
  echo ours >payload/readme.txt
  echo ours >payload/data/readme.txt
  build_product_package "$1" "$2" </dev/null
  install_through setup.exe "$1"
}

# Starts the product's uninstaller and answers its question; the copy's
# window turns into the leftover view, where the steps given run before
# Finish ends the run.
remove_into_leftover_view() {  # PRODUCT [STEP...]
  local product=$1 command
  shift
  command=$(registered_uninstaller "$product" | tr -d '"')
  [ -n "$command" ] || fail "$product: no uninstall registration"
  driver launch "$command" "" wait-message-box $row_limit press 6 wait-exit 0 $row_limit \
    follow-window "$product Uninstall" "#32770" $row_limit wait-text 1012 "Finish" 60 "$@" \
    follow-window "$product Uninstall" "#32770" $row_limit click 1012 ||
    fail "$product: the removal did not end in the leftover view"
  wait_self_removal "$command"
}

# A directory link planted in place of the product's data folder points at
# someone else's folder holding a file of the same name. The removal, and
# then Select all and Delete in the leftover view, leave that folder whole.
row_planted_folder_link_not_followed() {
  local product="CarrowE2E Faults Link" folder="$program_files/CarrowE2E Faults Link"
  local theirs="$program_files/CarrowE2E Faults Theirs"
  clear_places "$folder" "$theirs" "$uninstall_root\\$product"
  mkdir -p "$theirs"
  echo theirs >"$theirs/readme.txt"
  echo mine >"$theirs/mine.txt"
  keep "$theirs"
  install_two_level_product "$product" "CarrowE2E Faults Link"
  rm -rf "$folder/data"
  ln -s "$theirs" "$folder/data"
  remove_into_leftover_view "$product" click 1010 click 1011 wait-message-box 10 press 6
  rm -f "$folder/data"
  expect_gone "$folder/readme.txt" "$folder/uninstall.log" "$uninstall_root\\$product"
  rm -rf "$folder"
}

# Log lines that name a root or a first-level key with the subkeys flag:
# the keys and everything below them stay.
row_root_key_lines_keep_subkeys() {
  local product="CarrowE2E Faults Keys" folder="$program_files/CarrowE2E Faults Keys"
  clear_places "$folder" "$uninstall_root\\$product" 'HKCU\CarrowE2EFirstLevel'
  set_value 'HKCU\CarrowE2EFirstLevel\Theirs' Kept theirs
  set_value 'HKCU\Software\CarrowE2E\FaultsNeighbour' Kept theirs
  keep 'HKCU\CarrowE2EFirstLevel' 'HKCU\Software\CarrowE2E\FaultsNeighbour'
  install_two_level_product "$product" "CarrowE2E Faults Keys"
  printf '%s\n' 'e,1,\,1' 'e,1,\\,1' 'e,1,Software,1' 'e,1,\Software\,1' 'e,1,CarrowE2EFirstLevel,1' \
    'e,0x1,CarrowE2EFirstLevel\\,1' >>"$folder/uninstall.log"
  # The line whose key is empty once its backslash is skipped is reported.
  remove_registered "$product" wait-message-box 60 expect-message-box "Deleting Registry Key" \
    "Error deleting registry key 'HKCU\\\\'.
Invalid parameter.
" stop press 1
  expect_gone "$folder" "$uninstall_root\\$product"
}

# The uninstaller's copy killed while it removes the product's files (held
# at a file in use): the uninstaller, its log and its registration are still
# there, and a second removal takes the rest.
row_killed_copy_leaves_the_way_back() {
  local product="CarrowE2E Faults Killed" folder="$program_files/CarrowE2E Faults Killed"
  local temp command copy flag=$row/held.flag
  clear_places "$folder" "$uninstall_root\\$product"
  temp=$(wine_folder TEMP)
  install_two_level_product "$product" "CarrowE2E Faults Killed"
  command=$(registered_uninstaller "$product" | tr -d '"')
  run_wine "$CARROW_CROSS/tests/e2e/file_holder/file-holder.exe" "$(winpath "$folder/data/readme.txt")" \
    "$(winpath "$flag")" 120 </dev/null >"$row/holder.out" 2>&1 &
  local holder=$!
  eventually "[ -f \"$flag\" ]" 20 || fail "the file holder did not open the file"
  ls "$temp" >"$row/temp.before"
  driver launch "$command" "" wait-message-box $row_limit press 6 wait-exit 0 $row_limit \
    follow-window "$product Uninstall" "#32770" $row_limit wait-message-box 60 \
    expect-message-box "Deleting File" "The file C:\\Program Files (x86)\\$product\\data\\readme.txt 
is currently in use by another application.
Would you like to try deleting the file again, rather than 
initiating a reboot at the end of the uninstallation process?" exclamation ||
    fail "the removal did not stop at the file in use"
  copy=$(ls "$temp" | comm -13 "$row/temp.before" - | grep -E '^CRW.*\.tmp$' | head -1)
  [ -n "$copy" ] || fail "no copy of the uninstaller in the temporary folder"
  [ -f "$folder/uninstall.exe" ] && [ -f "$folder/uninstall.log" ] && [ -n "$(registered_uninstaller "$product")" ] ||
    fail "the uninstaller, its log or its registration went before the product's files"
  run_wine taskkill /F /IM "$copy" >/dev/null 2>&1 || fail "taskkill failed"
  rm -f "$flag"
  wait "$holder" || true
  rm -f "$temp/$copy"
  remove_registered "$product"
  expect_gone "$folder" "$uninstall_root\\$product"
}

# A file the installation placed, turned into a folder of the user's: left
# alone, shown among the leftovers, and not scheduled for the restart.
row_file_turned_folder_left_alone() {
  local product="CarrowE2E Faults Kind" folder="$program_files/CarrowE2E Faults Kind"
  local session='HKLM\System\CurrentControlSet\Control\Session Manager'
  clear_places "$folder" "$uninstall_root\\$product"
  install_two_level_product "$product" "CarrowE2E Faults Kind"
  rm "$folder/readme.txt"
  mkdir "$folder/readme.txt"
  echo mine >"$folder/readme.txt/mine.txt"
  [ "$(id -u)" -eq 0 ] && chown -R "$test_user" "$folder"
  remove_into_leftover_view "$product"
  [ "$(cat "$folder/readme.txt/mine.txt")" = mine ] || fail "the user's folder lost its file"
  ! run_wine reg query "$session" /v PendingFileRenameOperations 2>/dev/null | grep -qiF "$product" ||
    fail "the folder was scheduled for deletion at restart"
  expect_gone "$folder/data" "$folder/uninstall.log" "$uninstall_root\\$product"
  rm -rf "$folder"
}
