# The uninstaller's copy starts before the question and waits for the
# answer: a No, or a first start killed while it asks, leaves the product as
# it was, and the copy deletes itself through its batch file.

removal_temp_files() {
  ls "$(wine_folder TEMP)" 2>/dev/null | grep -E '^(CRW.*\.tmp|delself\.bat)$' | sort || true
}

# Installs the row's product with its uninstaller and keeps what it made.
install_kept_product() {  # PRODUCT
  local folder="$program_files/$1"
  clear_places "$folder" "$uninstall_root\\$1"
  build_product_package "$1" </dev/null
  install_through setup.exe "$1"
  [ -f "$folder/readme.txt" ] || fail "the file was not installed"
  keep "$folder" "$uninstall_root\\$1"
}

expect_copy_gone() {  # TEMP_FILES_BEFORE
  local temp_before=$1
  eventually '[ "$(removal_temp_files)" = "$temp_before" ]' $row_limit ||
    fail "the copy or its batch file stayed: $(comm -13 <(echo "$temp_before") <(removal_temp_files))"
}

row_declined_copy_goes() {
  local product="CarrowE2E Removal Declined" command before
  install_kept_product "$product"
  before=$(removal_temp_files)
  command=$(registered_uninstaller "$product" | tr -d '"')
  driver launch "$command" "" wait-message-box $row_limit expect-message-box "$product Uninstall" \
    "Are you sure you want to completely remove $product?" question press 7 wait-exit 0 $row_limit ||
    fail "the declined question did not end the uninstaller"
  expect_copy_gone "$before"
}

# The driver kills the program it launched when a step fails: here a step
# that cannot match, while the question is shown.
row_killed_first_start_copy_goes() {
  local product="CarrowE2E Removal Killed" command before
  install_kept_product "$product"
  before=$(removal_temp_files)
  command=$(registered_uninstaller "$product" | tr -d '"')
  driver launch "$command" "" wait-message-box $row_limit expect-message-box "$product Uninstall" \
    "not the question" question >"$row/killed.out" 2>&1 && fail "the question was not the one killed"
  grep -q "the launched program was terminated" "$row/killed.out" || fail "the first start was not killed: $(cat "$row/killed.out")"
  expect_copy_gone "$before"
}
