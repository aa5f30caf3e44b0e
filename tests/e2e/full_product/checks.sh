# What the full product's installation must have done, and its removal;
# sourced by full_product.sh, whose $name, $layout, $prefix and helpers it uses.

# A value as reg shows it: its type and data.
registry_value() {  # KEY NAME (empty: the default value)
  local option=(/v "$2"); [ -n "$2" ] || option=(/ve)
  run_wine reg query "$1" "${option[@]}" /reg:32 2>/dev/null | tr -d '\r' |
    sed -n 's/^    .*    \(REG_[A-Z_]*\)    \(.*\)$/\1 \2/p'
}
expect_value() {  # KEY NAME TYPE-AND-DATA
  local actual; actual=$(registry_value "$1" "$2")
  [ "$actual" = "$3" ] || fail "$layout: $1 [$2] is '$actual', not '$3'"
}

# The installed files: the groups' sources at their targets with their
# contents and times, the read-only file still read-only, and nothing else
# but what the installation writes itself.
check_files() {  # DIR INSTALL-FOLDER
  local source="$1/project" target; target=$(host_path "$2")
  (cd "$source/payload" && find . -type f ! -name '*.tmp' -printf '%P\n'
   cd "$source/tools" && find . -type f -printf 'bin/%P\n'
   cd "$source/payload/docs/deep" && find . -type f -printf 'Notes/%P\n'
   printf '%s\n' "Read me.lnk" settings.ini uninstall.exe uninstall.log) | LC_ALL=C sort > "$1/expected-files.txt"
  (cd "$target" && find . -type f -printf '%P\n') | LC_ALL=C sort > "$1/installed-files.txt"
  diff -u "$1/expected-files.txt" "$1/installed-files.txt" >&2 || fail "$layout: other files were installed"
  local from to
  while read -r from to; do
    cmp -s "$source/$from" "$target/$to" || fail "$layout: $to differs from its source"
    [ "$(stat -c %Y "$target/$to")" = "$(stat -c %Y "$source/$from")" ] || fail "$layout: $to has another time"
  done < <(cd "$source" && find payload tools -type f ! -name '*.tmp' -printf '%p\n' |
           sed -e 's#^payload/\(.*\)#& \1#' -e 's#^tools/\(.*\)#& bin/\1#'
           find payload/docs/deep -type f -printf '%p Notes/%f\n')
  [[ $(stat -c %A "$target/docs/locked.txt") != ??w* ]] || fail "$layout: the read-only file became writable"
}

# Each registry value of every type, and the file type's keys.
check_registry() {  # INSTALL-FOLDER EXTENSION
  local key="HKLM\\Software\\$name"
  expect_value "$key" InstallPath "REG_SZ $1"
  expect_value "$key" Tools "REG_EXPAND_SZ $1\\bin"
  expect_value "$key\\Details" Signature "REG_BINARY DEADBEEF01"
  expect_value "$key\\Details" Version "REG_DWORD 0x1020304"
  expect_value "$key\\Details" Parts 'REG_MULTI_SZ documents\0programs\0notes'
  expect_value "HKCU\\Software\\$name\\Settings" Edition "REG_SZ Full"
  local type="HKCR\\CarrowFull.$2"
  expect_value "HKCR\\.$2" "" "REG_SZ CarrowFull.$2"
  expect_value "HKCR\\.$2" "Content Type" "REG_SZ application/x-$2"
  expect_value "$type" "" "REG_SZ $name document"
  expect_value "$type" InfoTip "REG_EXPAND_SZ A document of $name"
  expect_value "$type\\shell\\open\\command" "" "REG_SZ \"$1\\bin\\marker_program.exe\" \"%1\""
  expect_value "$type\\DefaultIcon" "" "REG_SZ $1\\bin\\marker_program.exe,0"
  expect_value "$uninstall_key\\$name" DisplayName "REG_SZ $name 1.0"
  expect_value "$uninstall_key\\$name" UninstallString "REG_SZ \"$1\\uninstall.exe\""
}

# The INI file as its entries leave it: a key and a section removed again.
check_ini() {  # INSTALL-FOLDER
  local ini; ini=$(host_path "$1\\settings.ini")
  local expected; expected=$(printf '%s\n' "[General]" "Folder=$1" "[Display]" "Colour=green")
  local actual; actual=$(tr -d '\r' < "$ini" | grep -v '^$' || true)
  [ "$actual" = "$expected" ] || fail "$layout: the INI file reads:
$actual"
}

# Every shortcut in its place, naming its target.
check_shortcuts() {  # INSTALL-FOLDER
  local link target
  while IFS='|' read -r link target; do
    [ -f "$link" ] || fail "$layout: no shortcut $link"
    grep -aq "$target" "$link" || fail "$layout: the shortcut $link does not name $target"
  done <<EOF
$programs/$name/$name.lnk|marker_program.exe
$programs/$name/Manual.lnk|manual.txt
$profile/Desktop/$name.lnk|marker_program.exe
$quick_launch/$name.lnk|marker_program.exe
$(host_path "$1")/Read me.lnk|readme.txt
EOF
}

# The launched programs and the library call left their marks.
check_markers() {  # DIR
  local expected
  expected=$(printf '%s\n' "after-folder.txt:ran 7" "after-wizard.txt:ran 3" "registered.txt:sibling loaded" \
    "start.txt:ran 5")
  local actual; actual=$(cd "$1/markers" && grep -H . -- * | LC_ALL=C sort)
  [ "$actual" = "$expected" ] || fail "$layout: the launches left:
$actual"
}

# The install log, line by line, against the expected one in the project
# folder with this run's names filled in.
check_log() {  # DIR INSTALL-FOLDER EXTENSION
  local log; log=$(host_path "$2\\uninstall.log")
  local programs_win="C:\\users\\$test_user\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"
  local quick_win="C:\\users\\$test_user\\AppData\\Roaming\\Microsoft\\Internet Explorer\\Quick Launch"
  local desktop_win="C:\\users\\$test_user\\Desktop"
  fill_template "$project/expected.log" "$1/expected.log" 0 NAME "$name" DIR "$2" EXT "$3" COMPACT "$compact_flag" \
    PROGRAMS "$programs_win" QUICK "$quick_win" DESKTOP "$desktop_win" MARKERS "$(winpath "$1/markers")" \
    HOLDER "$(winpath "$holder")"
  tr -d '\r' < "$log" > "$1/install.log"
  diff -u "$1/expected.log" "$1/install.log" >&2 || fail "$layout: the install log differs"
}

check_installation() {  # DIR INSTALL-FOLDER EXTENSION
  check_files "$1" "$2"
  check_registry "$2" "$3"
  check_ini "$2"
  check_shortcuts "$2"
  check_markers "$1"
  check_log "$1" "$2" "$3"
}


# The registered uninstall command: the question, the copy's window held by
# the removal launch, the success message; then the folder is gone and the
# removal's library call has run.
remove_product() {  # DIR INSTALL-FOLDER
  local command; command=$(registry_value "$uninstall_key\\$name" UninstallString)
  command=${command#REG_SZ \"}
  local caption="$name Uninstall"
  driver launch "${command%\"}" "" wait-message-box 30 \
    expect-message-box "$caption" "Are you sure you want to completely remove $name 1.0?" question press 6 \
    wait-exit 0 30 follow-window "$caption" "#32770" 30 \
    expect-text 1001 "Application Removal" \
    expect-text 1002 "Please wait while the $name 1.0 is removed from your computer." \
    follow-window "Driver Target" "*" 30 follow-window "$caption" "#32770" 10 \
    screenshot "$(winpath "$shots/full-product-$layout-uninstall.png")" \
    follow-window "Driver Target" "*" 10 click 105 \
    follow-window "$caption" "#32770" 30 wait-message-box 60 \
    expect-message-box "$caption" "$name 1.0 have been succesfully removed from your computer." none \
    press 1 || fail "$layout: the removal did not go as expected"
  local folder; folder=$(host_path "$2")
  eventually "[ ! -e '$folder' ]" 20 || fail "$layout: the installation folder is still there: $(ls -R "$folder")"
  [ "$(cat "$1/markers/unregistered.txt" 2>/dev/null)" = "sibling loaded" ] ||
    fail "$layout: the removal's library call did not run"
}
