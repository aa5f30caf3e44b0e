# The commit of an installation and what it trusts: each write of the commit
# failing, a log planted before the first installation, another
# installation's registration, a second installer of the same product.

# Runs the package to a message box of its own, prints it, presses the
# button; the wizard then closes.
run_to_message_box() {  # SETUP BUTTON
  driver launch "$(winpath "$1")" "" wait-message-box $row_limit print-message-box press "$2" \
    wait-exit 0 $row_limit || fail "$1 did not end with its message box"
}

# A folder standing at the install log's name: the user is asked, and No
# rolls the installation back, the registration and the uninstaller too.
row_install_log_blocked_rolls_back() {
  local product="CarrowE2E Commit Blocked" folder="$program_files/CarrowE2E Commit Blocked"
  clear_places "$folder" "$uninstall_root\\$product"
  mkdir -p "$folder/uninstall.log"
  echo theirs >"$folder/uninstall.log/inside.txt"
  [ "$(id -u)" -eq 0 ] && chown -R "$test_user" "$folder"
  keep "$folder/uninstall.log"
  build_product_package "$product" </dev/null
  local shown
  shown=$(run_to_message_box setup.exe 7)
  grep -qF "text: Error creating a file 'C:\\Program Files (x86)\\$product\\uninstall.log'" <<<"$shown" ||
    fail "not the install log's error: $shown"
  grep -q 'icon: stop' <<<"$shown" || fail "not a stop icon: $shown"
  expect_gone "$folder/readme.txt" "$folder/uninstall.exe" "$uninstall_root\\$product"
}

# An unwritable temporary folder: the uninstaller image cannot be made, so
# the user is asked before any file is placed; No ends with nothing placed.
row_temporary_folder_unwritable_asks_first() {
  local product="CarrowE2E Commit No Temp" folder="$program_files/CarrowE2E Commit No Temp"
  clear_places "$folder" "$uninstall_root\\$product"
  build_product_package "$product" </dev/null
  # The prefix's own settings name the temporary folder for programs that
  # Wine starts; a command shell's settings reach the programs it starts.
  local shown missing='Z:\nonexistent\carrow-temp'
  printf '%s\r\n' "@set TMP=$missing" "@set TEMP=$missing" \
    "@$(winpath "$CARROW_CROSS/tools/driver/carrow-driver.exe") launch $(winpath "$row/setup.exe") \"\" wait-message-box $row_limit print-message-box press 7 wait-exit 0 $row_limit" \
    >run.bat
  shown=$(run_wine cmd /c "$(winpath "$row/run.bat")" | tr -d '\r')
  grep -qF "text: Error creating a file 'C:\\Program Files (x86)\\$product\\uninstall.exe'" <<<"$shown" ||
    fail "not the uninstaller's error: $shown"
  expect_gone "$folder" "$uninstall_root\\$product"
}

# A log planted in the folder before the first installation, naming the
# product: no earlier installation registered it, so nothing of it is
# taken over, and its removal lines never run.
row_planted_log_is_not_taken_over() {
  local product="CarrowE2E Commit Planted" folder="$program_files/CarrowE2E Commit Planted"
  local marker="$row/planted-command-ran"
  clear_places "$folder" "$uninstall_root\\$product"
  echo theirs >"$row/theirs.txt"
  keep "$row/theirs.txt"
  mkdir -p "$folder"
  printf '%s\n' "=== Carrowsetup log file ===" "$product" "$product" \
    "0,0x0,0x0,0x0,0x0,Tahoma,0x0,Tahoma,0x0" "b,$(winpath "$row/theirs.txt")" \
    "d,C:\\windows\\system32\\cmd.exe,/c mkdir $(winpath "$marker")" >"$folder/uninstall.log"
  [ "$(id -u)" -eq 0 ] && chown -R "$test_user" "$folder"
  build_product_package "$product" </dev/null
  install_through setup.exe "$product"
  grep -q '^[db],Z:' "$folder/uninstall.log" && fail "the planted lines were taken over"
  remove_registered "$product"
  expect_gone "$folder" "$marker"
}

# Another installation's entry under the product's name (the same name
# installed elsewhere) is neither overwritten nor removed with this one.
row_other_installations_entry_stays() {
  local product="CarrowE2E Commit Twin" folder="$program_files/CarrowE2E Commit Twin"
  clear_places "$folder" "$uninstall_root\\$product"
  set_value "$uninstall_root\\$product" UninstallString '"C:\Elsewhere\uninstall.exe"'
  keep "$uninstall_root\\$product"
  build_product_package "$product" </dev/null
  install_through setup.exe "$product"
  [ -f "$folder/uninstall.exe" ] || fail "the uninstaller was not placed"
  driver launch "$(winpath "$folder/uninstall.exe")" "" wait-message-box $row_limit press 6 wait-exit 0 $row_limit \
    follow-window "$product Uninstall" "#32770" $row_limit wait-message-box 60 press 1 ||
    fail "the removal did not run"
  eventually "[ ! -e \"$folder\" ]" 20 || fail "$folder stayed"
}

# A second installer of the same product while the first waits on its
# finish page is refused with a message; the first completes.
row_second_installer_of_the_product_is_refused() {
  local product="CarrowE2E Commit Single" folder="$program_files/CarrowE2E Commit Single"
  clear_places "$folder" "$uninstall_root\\$product"
  build_product_package "$product" </dev/null
  cp setup.exe second.exe
  [ "$(id -u)" -eq 0 ] && chown "$test_user" second.exe
  run_wine "$(winpath "$row/setup.exe")" >/dev/null 2>&1 &
  local first=$!
  trap "kill $first 2>/dev/null || true" EXIT
  driver follow-window "$product Setup" "#32770" $row_limit wait-text 1012 "&Finish" $row_limit ||
    fail "the first installer did not reach its finish page"
  driver launch "$(winpath "$row/second.exe")" "" wait-message-box $row_limit expect-message-box "Carrowsetup" \
    "The setup of $product is already running." stop press 1 wait-exit 0 $row_limit ||
    fail "the second installer was not refused"
  driver follow-window "$product Setup" "#32770" $row_limit click 1012 || fail "the first did not finish"
  wait "$first" || fail "the first installer failed"
  remove_registered "$product"
  expect_gone "$folder" "$uninstall_root\\$product"
}
