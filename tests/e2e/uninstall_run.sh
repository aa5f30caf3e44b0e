#!/usr/bin/env bash
# Removing a product with its uninstaller: the first start asks and hands over
# to a copy in the temporary folder, the copy shows the uninstall window and
# removes what the install log lists (the uninstaller and the log included),
# reports success, and a batch file deletes the copy and itself. Both
# layouts; a declined question leaves nothing behind once the copy, started
# before the question, has deleted itself.
source "$(dirname "$0")/lib.sh"
work=$(e2e_workdir uninstall_run)
shots=$(screenshot_dir)
temp=$(wine_folder TEMP)
[ -d "$temp" ] || fail "no temporary folder at $temp"
registry_key='HKCU\Software\CarrowE2E-Uninstall'
caption="Demo Uninstall"
# The log's last line starts this program and waits for it, which holds the
# removal (and its window) until the driver finishes it.
holder=$(winpath "$CARROW_CROSS/tools/driver/driver-target.exe")

temp_files() { ls "$temp" 2>/dev/null | grep -E '^(CRW.*\.tmp(\.bat)?|delself\.bat)$' | sort || true; }

# An installed product in $work/$1 whose log's first look field is $2.
install_product() {
  local folder="$work/$1" win
  win=$(winpath "$folder")
  mkdir -p "$folder/data"
  echo "read me" >"$folder/readme.txt"
  echo "values" >"$folder/data/values.bin"
  cp "$stub" "$folder/uninstall.exe"  # without an archive the stub is an uninstaller
  printf '%s\n' "=== Carrowsetup log file ===" "Demo Product" "Demo" \
    "$2,0x800000,0x2000000,0x2000000,0x1000000,MS Sans Serif,0,MS Sans Serif,0" \
    "a,$win" "b,$win\\readme.txt" "a,$win\\data" "b,$win\\data\\values.bin" \
    "c,1,Software\\CarrowE2E-Uninstall,Value" "b,$win\\uninstall.exe" "b,$win\\uninstall.log" \
    "d,$holder,window 0,,1" >"$folder/uninstall.log"
  [ "$(id -u)" -eq 0 ] && chown -R "$test_user" "$folder"
  run_wine reg add "$registry_key" /v Value /d installed /f >/dev/null || fail "registry value not set"
}


# The first start's question; the answer's button id follows.
confirm=(wait-message-box 30 expect-message-box "$caption"
  "Are you sure you want to completely remove Demo Product?" question press)

# Removes the product in $work/$1 and screenshots its uninstall window.
remove_product() {
  local folder="$work/$1" before
  before=$(temp_files)
  driver launch "$(winpath "$folder/uninstall.exe")" "" "${confirm[@]}" 6 wait-exit 0 30 \
    follow-window "$caption" "#32770" 30 \
    expect-text 1001 "Application Removal" \
    expect-text 1002 "Please wait while the Demo Product is removed from your computer." \
    screenshot "$(winpath "$shots/uninstall_window_$1.png")" \
    follow-window "Driver Target" "*" 30 click 105 \
    follow-window "$caption" "#32770" 30 wait-message-box 60 \
    expect-message-box "$caption" "Demo Product have been succesfully removed from your computer." none \
    press 1 || fail "$1: the removal did not run as expected"
  eventually "[ ! -e '$folder' ]" 20 || fail "$1: the installation folder is still there: $(ls -R "$folder")"
  eventually '[ "$(temp_files)" = "$before" ]' 30 ||
    fail "$1: the copy or the batch file stayed behind: $(comm -13 <(echo "$before") <(temp_files))"
  run_wine reg query "$registry_key" /v Value >/dev/null 2>&1 && fail "$1: the registry value is still there"
  echo "uninstall run ($1 layout): removed, copy and batch file gone"
}

install_product standard 0
before=$(temp_files)
driver launch "$(winpath "$work/standard/uninstall.exe")" "" "${confirm[@]}" 7 wait-exit 0 30 ||
  fail "the declined question did not end the uninstaller"
# The copy started before the question deletes itself once told No.
eventually '[ "$(temp_files)" = "$before" ]' 30 || fail "a declined removal left a temporary copy: $(temp_files)"
[ -f "$work/standard/readme.txt" ] || fail "a declined removal removed files"
echo "uninstall run: declined, nothing copied or removed"

remove_product standard
install_product compact 1
remove_product compact
run_wine reg delete "$registry_key" /f >/dev/null 2>&1 || true
