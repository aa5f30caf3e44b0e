#!/usr/bin/env bash
# Cancelling a fresh installation wherever the user can: on every page
# before the installation, and on the installing page while the worker is
# in each of its phases (files, shortcuts, registry, INI files,
# associations). After each cancel the parts of the prefix the product
# touches hold exactly what they held before. Then a cancel over an
# existing installation: new files go, overwritten files are the earlier
# installation's again.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/prefix_state.sh"
source "$(dirname "$0")/files_package.sh"
work=$(e2e_workdir cancel_everywhere)
shots=$(screenshot_dir)
builder="$CARROW_BUILD/builder/carrow-build"
product="Carrow Cancel"
caption="$product Setup"
target="$work/Installed/Carrow Cancel"
group="Carrow Cancel E2E"
registry_key='HKCU\Software\CarrowE2E-Cancel'
uninstall_key="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$product"
ini_folder="$work/ini"
# Enough items that each phase of the worker lasts long enough for a click.
file_count=${CARROW_CANCEL_FILES:-1000}
shortcut_count=${CARROW_CANCEL_SHORTCUTS:-40}
registry_count=${CARROW_CANCEL_VALUES:-800}
ini_count=${CARROW_CANCEL_INI:-600}
association_count=${CARROW_CANCEL_ASSOCIATIONS:-60}
exit_question="Setup is not complete. If you quit now, the program will not be installed.

Do you want to exit Setup?"
install_question="Do you want to cancel the installation? Everything installed so far will be removed."

programs="$(wine_folder APPDATA)/Microsoft/Windows/Start Menu/Programs"
temp=$(wine_folder TEMP)
[ -d "$programs" ] || fail "no Programs menu folder at $programs"


write_project() {
  mkdir -p "$work/payload/docs" "$ini_folder"
  for i in $(seq 1 "$file_count"); do printf 'file %d\n' "$i" > "$work/payload/docs/file$i.txt"; done
  printf 'Read me\n' > "$work/payload/readme.txt"
  printf 'Readme of the cancelled product.' > "$work/readme.txt"
  printf '{\\rtf1\\ansi Terms of the cancelled product.}' > "$work/license.rtf"
  {
    cat <<TOML
[product]
name = "$product"
install-folder = $(toml_text "$target")
program-group = "$group"
uninstaller = "uninstall.exe"

[wizard]
license = "license.rtf"
readme = "readme.txt"
languages = ["english", "german"]
automatic-language = false
pages = ["language", "welcome", "license", "readme", "folder", "shortcuts", "ready", "installing", "finish"]

[[files]]
source = "payload"
TOML
    for i in $(seq 1 "$shortcut_count"); do
      cat <<TOML
[[shortcuts]]
link = "<Programs>\\\\%ShortcutsGroup%\\\\Readme $i.lnk"
target = "%InstallPath%\\\\readme.txt"
TOML
    done
    for i in $(seq 1 "$registry_count"); do
      cat <<TOML
[[registry]]
root = "HKCU"
key = "Software\\\\CarrowE2E-Cancel\\\\Key$((i % 10))"
name = "Value$i"
data = "%InstallPath%"
TOML
    done
    for i in $(seq 1 "$ini_count"); do
      cat <<TOML
[[ini]]
file = $(toml_text "$ini_folder/cancel$((i % 5)).ini")
section = "Section$((i % 7))"
key = "Key$i"
value = "value $i"
TOML
    done
    for i in $(seq 1 "$association_count"); do
      cat <<TOML
[[associations]]
extension = ".carrowcancel$i"
type-name = "CarrowCancel.Document$i"
description = "Carrow Cancel document"
command = "\\"%InstallPath%\\\\readme.txt\\" \\"%1\\""
TOML
    done
  } > "$work/project.toml"
  [ "$(id -u)" -eq 0 ] && chown -R "$test_user" "$work"
  "$builder" -q build "$work/project.toml" --stub "$stub" -o "$work/setup.exe" || fail "the package did not build"
}

# The file-type keys the product would create, as names in the classes root.
class_keys() { run_wine reg query HKCR /reg:32 2>/dev/null | tr -d '\r' | grep -i 'carrowcancel' | LC_ALL=C sort || true; }
temp_files() { ls "$temp" 2>/dev/null | grep -E '^CRW.*\.tmp$' | LC_ALL=C sort || true; }

state() {  # OUT
  prefix_state "$1" "$target" "$programs/$group" "$ini_folder" "$registry_key" "$uninstall_key"
  class_keys >> "$1"
}

# The temporary folder is shared with the unit suites, which may have a file
# of their own there for a moment; one of ours stays.
expect_no_new_temp_files() {  # BEFORE CASE
  local left
  for _ in 1 2 3; do
    left=$(comm -13 <(echo "$1") <(temp_files))
    [ -z "$left" ] && return
    sleep 1
  done
  fail "$2: the cancelled installation left temporary files: $left"
}

# Steps from the start to the page with the title, by Next.
steps_to_page() {  # NEXT-CLICKS TITLE
  printf '%s\n' launch "$(winpath "$work/setup.exe")" "" wait-window "$caption" "#32770" 30
  for _ in $(seq 1 "$1"); do printf '%s\n' click 1011; done
  printf '%s\n' select-page expect-text 1001 "$2" select-frame
}

cancel_on_page() {  # NEXT-CLICKS TITLE
  local steps
  mapfile -t steps < <(steps_to_page "$1" "$2")
  driver "${steps[@]}" click 1012 wait-message-box 10 \
    expect-message-box "$caption" "$exit_question" question press 6 wait-exit 0 30 ||
    fail "cancel on the page '$2' did not end the wizard"
}

cancel_in_phase() {  # ACTION-TEXT SHOT-NAME
  local steps
  mapfile -t steps < <(steps_to_page 6 "Ready to install")
  driver "${steps[@]}" click 1011 select-page wait-text 1004 "$1" 60 select-frame click 1012 \
    wait-message-box 10 expect-message-box "$caption" "$install_question" question \
    screenshot "$(winpath "$shots/cancel-$2.png")" press 6 wait-exit 0 60 ||
    fail "cancel while '$1' did not end the wizard"
}

check_cancel() {  # CASE COMMAND...
  local case=$1 before_temp started=$SECONDS
  shift
  before_temp=$(temp_files)
  "$@"
  state "$work/after.txt"
  expect_same_state "$work/before.txt" "$work/after.txt"
  expect_no_new_temp_files "$before_temp" "$case"
  echo "cancel ($case): the prefix is as before ($((SECONDS - started)) s)"
}

started=$SECONDS
write_project
state "$work/before.txt"
echo "cancel: package built and the prefix read in $((SECONDS - started)) s"
grep -q 'absent' "$work/before.txt" || fail "the scenario's places are not empty before it starts"

check_cancel language cancel_on_page 0 "Select language"
check_cancel welcome cancel_on_page 1 "Welcome to $product setup program"
check_cancel license cancel_on_page 2 "License agreement"
check_cancel readme cancel_on_page 3 "Readme information"
check_cancel folder cancel_on_page 4 "Select destination folder"
check_cancel shortcuts-page cancel_on_page 5 "Select Start Menu folder"
check_cancel ready cancel_on_page 6 "Ready to install"
check_cancel files cancel_in_phase "Installing files..." files
check_cancel shortcuts cancel_in_phase "Creating Start menu shortcut..." shortcuts
check_cancel registry cancel_in_phase "Creating registry entries..." registry
check_cancel ini cancel_in_phase "Modifying INI files..." ini
check_cancel associations cancel_in_phase "Creating associations..." associations

# Over an existing installation, with a transactional package (without, the
# overwritten file keeps version 2's content, as a rollback has nothing to
# put back). Version 2 changes a file and adds one, both
# placed before the many files under docs (entries go in name order), and is
# cancelled while it places those.
over_product="Carrow Cancel Over"
over_target="$work/Over/Carrow Cancel Over"
over_key="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$over_product"
write_version() {  # VERSION
  local dir="$work/over$1"
  mkdir -p "$dir/payload"
  cp -a "$work/payload/docs" "$dir/payload/"
  printf 'changed file, version %s\n' "$1" > "$dir/payload/a-changed.txt"
  [ "$1" = 2 ] && printf 'new in version 2\n' > "$dir/payload/a-new.txt"
  build_files_package "$over_product" "$over_target" "$dir/payload" "$dir/setup.exe" "transactional = true"
}
remove_over() { rm -rf "$work/Over"; run_wine reg delete "$over_key" /f /reg:32 >/dev/null 2>&1 || true; }
trap remove_over EXIT
write_version 1
write_version 2
over_caption="$over_product Setup"
driver launch "$(winpath "$work/over1/setup.exe")" "" wait-window "$over_caption" "#32770" 30 click 1011 \
  wait-text 1012 "&Finish" 60 click 1012 wait-exit 0 30 ||
  fail "version 1 did not install"
prefix_state "$work/over-before.txt" "$over_target" "$over_key"
before_temp=$(temp_files)
driver launch "$(winpath "$work/over2/setup.exe")" "" wait-window "$over_caption" "#32770" 30 click 1011 \
  select-page wait-text 1004 "Installing files..." 30 select-frame click 1012 wait-message-box 10 \
  expect-message-box "$over_caption" "$install_question" question press 6 wait-exit 0 60 ||
  fail "version 2 was not cancelled"
expect_no_new_temp_files "$before_temp" "over an existing installation"
[ -e "$over_target/a-new.txt" ] && fail "over an existing installation: the new file stayed"
grep -qx 'changed file, version 1' "$over_target/a-changed.txt" ||
  fail "over an existing installation: the overwritten file reads '$(cat "$over_target/a-changed.txt")'"
prefix_state "$work/over-after.txt" "$over_target" "$over_key"
# Every file, the uninstaller, the install log and the registration are
# those of version 1, the overwritten file included.
expect_same_state "$work/over-before.txt" "$work/over-after.txt"
echo "cancel (over an existing installation): the new file went, the overwritten one is version 1's again"
