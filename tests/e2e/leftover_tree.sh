#!/usr/bin/env bash
# A removal that leaves folders holding the user's own files turns the
# uninstall window into the leftover view; Select all and Delete (confirmed)
# remove them, and Finish ends the run (no success message then). Both layouts.
source "$(dirname "$0")/lib.sh"
work=$(e2e_workdir leftover_tree)
shots=$(screenshot_dir)
caption="Demo Uninstall"
explanation="Some folders contain files that was not created by this installation and can not be deleted automatically. If you wish you can delete ones manually. To delete a file or a folder select a check box near the one and then click 'Delete'."

# An installed product in $work/$1 (layout field $2) whose folders also hold
# files the installation never made.
install_product() {
  local folder="$work/$1" win
  win=$(winpath "$folder")
  mkdir -p "$folder/data"
  echo "read me" >"$folder/readme.txt"
  echo "mine" >"$folder/data/user.txt"
  echo "mine too" >"$folder/notes.txt"
  cp "$stub" "$folder/uninstall.exe"
  printf '%s\n' "=== Carrowsetup log file ===" "Demo Product" "Demo" \
    "$2,0x800000,0x2000000,0x2000000,0x1000000,MS Sans Serif,0,MS Sans Serif,0" \
    "a,$win" "a,$win\\data" "b,$win\\readme.txt" "b,$win\\uninstall.exe" "b,$win\\uninstall.log" \
    >"$folder/uninstall.log"
  [ "$(id -u)" -eq 0 ] && chown -R "$test_user" "$folder"
}

# Layout name, then the driver steps that check its texts.
remove_with_leftovers() {
  local layout=$1 folder="$work/$1"
  shift
  install_product "$layout" "$([ "$layout" = compact ] && echo 1 || echo 0)"
  driver launch "$(winpath "$folder/uninstall.exe")" "" \
    wait-message-box 30 expect-message-box "$caption" \
    "Are you sure you want to completely remove Demo Product?" question press 6 wait-exit 0 30 \
    follow-window "$caption" "#32770" 30 sleep 2000 \
    expect-text 1012 "Finish" expect-text 1001 "Uninstall Completed" "$@" \
    screenshot "$(winpath "$shots/leftover_view_$layout.png")" \
    click 1010 click 1011 wait-message-box 10 expect-message-box "Confirm Operation" \
    "Are you sure you want to delete all selected files and folders?" question press 6 \
    follow-window "$caption" "#32770" 10 \
    screenshot "$(winpath "$shots/leftover_view_${layout}_deleted.png")" \
    click 1012 || fail "$layout: the leftover view did not behave as expected"
  for wait in $(seq 20); do [ -e "$folder" ] || break; sleep 0.5; done
  [ ! -e "$folder" ] || fail "$layout: the leftover folder is still there: $(ls -R "$folder")"
  echo "leftover view ($layout layout): shown, everything ticked and deleted"
}

remove_with_leftovers standard \
  expect-text 1002 "Demo Product have been succesfully removed from your computer." \
  expect-text 1003 "$explanation"
remove_with_leftovers compact expect-text 1007 "$explanation"

# The leftover view by keyboard alone, with real key presses: Space on the
# tree applies the click's rules, the tree is a tab stop, and after Delete
# the focus leaves the disabled button, so Esc still closes the window.
install_product keys 0
driver launch "$(winpath "$work/keys/uninstall.exe")" "" \
  wait-message-box 30 press 6 wait-exit 0 30 \
  follow-window "$caption" "#32770" 30 wait-text 1012 "Finish" 30 sleep 1000 \
  expect-focus 1026 key tab expect-focus 1010 key shift-tab expect-focus 1026 key down key space expect-ticks 1026 "11" expect-enabled 1011 1 \
  key space expect-ticks 1026 "00" expect-enabled 1011 0 \
  key tab expect-focus 1010 key tab expect-focus 1012 key tab expect-focus 1026 \
  key shift-tab expect-focus 1012 key tab \
  key space key tab key tab expect-focus 1011 key enter \
  wait-message-box 10 expect-message-box "Confirm Operation" \
  "Are you sure you want to delete all selected files and folders?" question press 6 \
  follow-window "$caption" "#32770" 10 expect-enabled 1011 0 expect-focus 1012 expect-ticks 1026 "" \
  key escape || fail "keyboard: the leftover view did not behave as expected"
for wait in $(seq 20); do [ -e "$work/keys" ] || break; sleep 0.5; done
[ ! -e "$work/keys" ] || fail "keyboard: the leftover folder is still there"
echo "leftover view by keyboard: Space ticks by the rules, Tab reaches the tree, Esc after Delete closes"
