# The uninstaller's copy starts first and waits for the answer: a No, a log
# that cannot be read, or a first start killed while it asks, leaves the
# product as it was, and the copy deletes itself through its batch file.

removal_temp_files() {
  ls "$(wine_folder TEMP)" 2>/dev/null | grep -E '^(CRW.*\.tmp(\.bat)?|delself\.bat)$' | sort || true
}

# Installs PRODUCT and keeps what it made.
install_kept() {  # PRODUCT
  local folder="$program_files/$1"
  clear_places "$folder" "$uninstall_root\\$1"
  build_product_package "$1" </dev/null
  install_through setup.exe "$1"
  [ -f "$folder/readme.txt" ] || fail "the file was not installed"
  keep "$folder" "$uninstall_root\\$1"
  temp_before=$(removal_temp_files)
}

# Installs PRODUCT, then starts its uninstaller; the steps run once its
# question is shown. The status is the driver's.
start_kept_removal() {  # PRODUCT STEP...
  local product=$1 command
  shift
  install_kept "$product"
  command=$(registered_uninstaller "$product" | tr -d '"')
  driver launch "$command" "" wait-message-box $row_limit expect-message-box "$product Uninstall" \
    "Are you sure you want to completely remove $product?" question "$@"
}

expect_copy_gone() {
  eventually '[ "$(removal_temp_files)" = "$temp_before" ]' $row_limit ||
    fail "the copy or its batch file stayed: $(comm -13 <(echo "$temp_before") <(removal_temp_files))"
}

row_declined_copy_goes() {
  start_kept_removal "CarrowE2E Removal Declined" press 7 wait-exit 0 $row_limit ||
    fail "the declined question did not end the uninstaller"
  expect_copy_gone
}

# Another removal's batch still holds the shared name: this copy's batch
# takes its own, and the other's is left as it was.
row_shared_batch_name_in_use() {
  local other
  other="$(wine_folder TEMP)/delself.bat"
  printf 'rem another removal\r\n' >"$other"
  [ "$(id -u)" -ne 0 ] || chown "$test_user" "$other"  # the removal could rewrite it
  start_kept_removal "CarrowE2E Removal Beside Another" press 7 wait-exit 0 $row_limit ||
    fail "the declined question did not end the uninstaller"
  expect_copy_gone
  [ "$(cat "$other")" = $'rem another removal\r' ] || fail "the other removal's batch was rewritten: $(cat "$other")"
  rm -f "$other"
}

# The driver kills the program it launched when a step fails: here a step
# that cannot match, while the question is shown.
row_killed_first_start_copy_goes() {
  start_kept_removal "CarrowE2E Removal Killed" expect-message-box "" "not the question" none \
    >"$row/killed.out" 2>&1 && fail "the step meant to fail passed"
  grep -q "the launched program was terminated" "$row/killed.out" ||
    fail "the first start was not killed: $(cat "$row/killed.out")"
  expect_copy_gone
}

# The log is away while the uninstaller runs, and back for the comparison.
row_missing_log_copy_goes() {
  local product="CarrowE2E Removal No Log" log
  install_kept "$product"
  log="$program_files/$product/uninstall.log"
  mv "$log" "$row/uninstall.log"
  driver launch "$(registered_uninstaller "$product" | tr -d '"')" "" wait-exit 0 $row_limit ||
    fail "the uninstaller without its log did not end without a word"
  mv "$row/uninstall.log" "$log"
  expect_copy_gone
}
