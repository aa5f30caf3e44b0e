# Hostile ground for the install engine: links planted where the product's
# entries go, and entry names that climb out of their group's folder. The
# product's content never lands anywhere else.

# Runs the package, answering Yes to each of COUNT questions and printing
# them to questions.txt, through to Finish.
install_answering_yes() {  # PRODUCT COUNT
  local steps=(launch "$(winpath "$row/setup.exe")" "" wait-window "$1 Setup" "#32770" $row_limit)
  for _ in $(seq 1 "$2"); do steps+=(wait-message-box $row_limit print-message-box press 6); done
  [ "$(id -u)" -eq 0 ] && chown -R "$test_user" "$row"
  driver "${steps[@]}" wait-window "$1 Setup" "#32770" $row_limit wait-text 1012 "&Finish" $row_limit click 1012 \
    wait-exit 0 $row_limit >"$row/questions.txt" || fail "$1 did not run through to Finish: $(cat "$row/questions.txt")"
}

# What a row plants in the prefix is the Wine user's, as the user's own
# folders are.
own_planted() {  # PATH...
  [ "$(id -u)" -ne 0 ] || chown -hR "$test_user" "$@"
}

expect_question() {  # TEXT
  tr -d '\r' <"$row/questions.txt" | grep -qF "$1" || fail "no question \"$1\": $(cat "$row/questions.txt")"
}

# Installs PRODUCT, which meets one planted link, answered Yes: the question
# names the entry and tells why.
install_past_link() {  # PRODUCT QUESTION
  install_answering_yes "$1" 1
  expect_question "$2"
  expect_question "The file cannot be accessed."
}

# A folder link planted where the product's folder entry goes is refused by
# name; Yes skips the folder with all it holds, and nothing reaches the
# folder the link points at.
row_planted_folder_link_not_followed_by_the_install() {
  local product="CarrowE2E Faults Folder Link" folder="$program_files/CarrowE2E Faults Folder Link"
  local elsewhere="$program_files/CarrowE2E Elsewhere"
  clear_places "$folder" "$elsewhere" "$uninstall_root\\$product"
  mkdir -p "$folder" "$elsewhere" payload/data/deeper
  echo theirs >"$elsewhere/kept.txt"
  ln -s "$elsewhere" "$folder/data"
  echo ours >payload/readme.txt
  echo ours >payload/data/inner.txt
  echo ours >payload/data/deeper/more.txt
  own_planted "$folder" "$elsewhere"
  keep "$elsewhere"
  build_product_package "$product" </dev/null
  install_past_link "$product" "Error creating a directory 'C:\\Program Files (x86)\\$product\\data'."
  [ -f "$folder/readme.txt" ] || fail "the entries after the link were not installed"
  [ -L "$folder/data" ] || fail "the planted link went"
  # The folder was there before the installation: it is not offered.
  remove_registered "$product"
  [ -f "$folder/readme.txt" ] && fail "the product's file stayed"
  rm -f "$folder/data"
  rm -rf "$folder"
}

# A link where a file goes that points at no file yet would have the file
# made wherever it points: it is refused by name instead.
row_planted_file_link_not_followed() {
  local product="CarrowE2E Faults File Link" folder="$program_files/CarrowE2E Faults File Link"
  local elsewhere="$program_files/CarrowE2E Elsewhere"
  clear_places "$folder" "$elsewhere" "$uninstall_root\\$product"
  mkdir -p "$folder" "$elsewhere" payload
  ln -s "$elsewhere/planted.txt" "$folder/readme.txt"
  echo ours >payload/readme.txt
  echo ours >payload/second.txt
  own_planted "$folder" "$elsewhere"
  keep "$elsewhere"
  build_product_package "$product" </dev/null
  install_past_link "$product" "Error opening existing file 'C:\\Program Files (x86)\\$product\\readme.txt'"
  [ -f "$folder/second.txt" ] || fail "the other file was not installed"
  # The folder keeps the link, which the system does not list: it is not
  # offered as a leftover.
  remove_registered "$product"
  [ -e "$folder/second.txt" ] && fail "the product's file stayed"
  rm -f "$folder/readme.txt"
  rm -rf "$folder"
}

# Entry names that climb out of the group's folder, which another writer of
# the format can put into a package, make it damaged: the installation
# stops before any entry is placed, and nothing lands one or two levels up.
row_climbing_entry_names_refused() {
  local product="CarrowE2E Faults Climb" outer="$program_files/CarrowE2E Faults Climb"
  local entries
  clear_places "$outer" "$uninstall_root\\$product" "$program_files/x4.txt"
  build_product_package "$product" </dev/null
  keep "$outer" "$program_files/x4.txt"
  for entries in "--file 0:..\\x1.txt:up" "--file 0:../x2.txt:up" "--folder 0:.. --file 1:x3.txt:up" \
    "--folder 0:..\\.. --file 1:x4.txt:up"; do
    # shellcheck disable=SC2086 # the case's options, one word each
    make_package --out "$row/climb.exe" --script-of "$row/setup.exe" --group "%InstallPath%\\Inner" \
      --file 0:readme.txt:ours $entries || fail "$entries: no package"
    [ "$(id -u)" -eq 0 ] && chown -R "$test_user" "$row"
    driver launch "$(winpath "$row/climb.exe")" "" wait-message-box $row_limit \
      expect-message-box Carrowsetup "The installer file is damaged!" stop press 1 wait-exit 0 $row_limit ||
      fail "$entries: the package was not refused as damaged"
    expect_gone "$uninstall_root\\$product"
  done
}
