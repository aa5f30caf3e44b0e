# Product names the builder refuses, written into a built package by the
# test package writer: a name the removal would read back cut from its
# registration line, or one that would shift the log's header.

# $row/renamed.exe: $row/setup.exe with its product renamed.
rename_row_product() {  # NAME
  "$CARROW_BUILD/tests/support/make-test-package" --from "$row/setup.exe" --out "$row/renamed.exe" \
    --product-name "$1" || fail "the package could not be renamed"
  [ "$(id -u)" -eq 0 ] && chown "$test_user" "$row/renamed.exe"
  return 0
}

# Removes the product through the uninstaller in its folder: the caption
# carries the product's name, the texts its title.
remove_through_folder() {  # FOLDER NAME TITLE
  local uninstaller
  uninstaller="$(winpath "$1/uninstall.exe")"
  driver launch "$uninstaller" "" wait-message-box $row_limit expect-message-box "$2 Uninstall" \
    "Are you sure you want to completely remove $3?" question press 6 wait-exit 0 $row_limit \
    follow-window "$2 Uninstall" "#32770" $row_limit wait-message-box 60 \
    expect-message-box "$2 Uninstall" "$3 have been succesfully removed from your computer." none \
    press 1 || fail "$2: the removal did not run as expected"
  eventually "[ ! -e \"$1/uninstall.exe\" ]" 20 || fail "the uninstaller stayed"
}

# "CarrowE2E Co, Inc" would be registered under "...\Uninstall\CarrowE2E
# Co, Inc" and read back as "...\Uninstall\CarrowE2E Co": another
# product's entry. It is not registered at all.
row_comma_in_the_name_touches_no_other_entry() {
  local title="CarrowE2E Co Inc" name="CarrowE2E Co, Inc"
  local folder="$program_files/$title"
  clear_places "$folder" "$uninstall_root\\$name" "$uninstall_root\\CarrowE2E Co"
  set_value "$uninstall_root\\CarrowE2E Co" DisplayName theirs
  keep "$uninstall_root\\CarrowE2E Co"
  build_product_package "$title" </dev/null
  rename_row_product "$name"
  install_through renamed.exe "$title"
  expect_gone "$uninstall_root\\$name"
  remove_through_folder "$folder" "$name" "$title"
  expect_gone "$folder"
}

# ",1" would make the registration line "e,2,...\Uninstall\,1,1", read back
# as the whole uninstall key with its subkeys.
row_name_of_a_comma_one_keeps_the_uninstall_key() {
  local title="CarrowE2E Comma One" name=",1"
  local folder="$program_files/$title"
  clear_places "$folder" "$uninstall_root\\CarrowE2E Comma Neighbour"
  set_value "$uninstall_root\\CarrowE2E Comma Neighbour" DisplayName theirs
  keep "$uninstall_root\\CarrowE2E Comma Neighbour"
  build_product_package "$title" </dev/null
  rename_row_product "$name"
  install_through renamed.exe "$title"
  remove_through_folder "$folder" "$name" "$title"
  expect_gone "$folder"
}

# A line feed in the name would shift the log's header: the package is
# refused as damaged before anything is placed.
row_line_feed_in_the_name_installs_nothing() {
  local title="CarrowE2E Line Feed"
  local folder="$program_files/$title"
  clear_places "$folder"
  build_product_package "$title" </dev/null
  rename_row_product $'CarrowE2E Line\nFeed'
  driver launch "$(winpath "$row/renamed.exe")" "" wait-message-box $row_limit \
    expect-message-box "Carrowsetup" "The installer file is damaged!" stop press 1 wait-exit 0 $row_limit ||
    fail "the package was not refused as damaged"
  expect_gone "$folder"
}
