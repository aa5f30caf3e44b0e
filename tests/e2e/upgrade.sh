#!/usr/bin/env bash
# Version 2 of a product installed over version 1, one file group for every
# overwrite mode and comparison rule. Each group brings files older than,
# as old as and newer than the installed ones, and libraries of a lower,
# equal and higher version; the files each group replaced are checked
# against the table below (the decision itself is tabled in full by the
# overwrite decision's unit test). Version 2's destination page offers the
# folder version 1 went to, read from the value version 1 wrote. Version
# 2's log takes over version 1's, so the removal afterwards takes what
# either placed, the files version 2 kept and the product's key version 1
# made included: the product's folders and keys are as they were before.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/prefix_state.sh"
work=$(e2e_workdir upgrade)
shots=$(screenshot_dir)
builder="$CARROW_BUILD/builder/carrow-build"
libraries="$CARROW_CROSS/tests/e2e/upgrade"
program_files="$prefix/drive_c/Program Files (x86)"
product="CarrowE2E Upgrade"
default_folder="$program_files/$product"
chosen_folder="$program_files/CarrowE2E Upgrade Chosen"
chosen_win='C:\Program Files (x86)\CarrowE2E Upgrade Chosen'
product_key="HKCU\\Software\\$product"
uninstall_key="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$product"

# Version 2's files against version 1's (all of version 1's are of one time
# and, for libraries, version 2.5.0.7): time, then library version.
files=(older.txt equal.txt newer.txt lib-older.dll lib-equal.dll lib-newer.dll lib-newest.dll)
declare -A time=([older.txt]=-1 [equal.txt]=0 [newer.txt]=1
  [lib-older.dll]=1 [lib-equal.dll]=1 [lib-newer.dll]=-1 [lib-newest.dll]=1)
declare -A version=([lib-older.dll]=2.4.0.0 [lib-equal.dll]=2.5.0.7 [lib-newer.dll]=2.6.0.0
  [lib-newest.dll]=2.6.0.0)
# One group a row: its folder, mode, rule, and for each file above whether
# version 2 replaced it (R) or kept version 1's (-). Text files carry no
# version, so the version rule replaces them all.
cases=(
  ". always time RRRRRRR"
  "never never time -------"
  "newer-time if-newer time --RRR-R"
  "equal-time if-newer-or-equal time -RRRR-R"
  "older-time if-older time R----R-"
  "newer-version if-newer version RRR--RR"
  "equal-version if-newer-or-equal version RRR-RRR"
  "older-version if-older version RRRR---"
  "newer-both if-newer version-and-time --R---R"
  "equal-both if-newer-or-equal version-and-time -RR-R-R"
  "older-both if-older version-and-time R------"
)
base_time=$(date -d '2021-03-01 12:00:00Z' +%s)

# The source folder of a group's files beside the project ("." is the
# installation folder itself).
source_folder() { echo "v$1/${2/#./root}"; }

# A group's files of one version: a text names its version and place, a
# library is the built one with that text after it.
make_payload() {  # VERSION FOLDER
  local name source seconds folder
  folder=$work/$(source_folder "$1" "$2")
  mkdir -p "$folder"
  for name in "${files[@]}"; do
    source=/dev/null seconds=$base_time
    if [ "$1" = 2 ]; then
      seconds=$((base_time + ${time[$name]} * 86400))
      [ -n "${version[$name]:-}" ] && source="$libraries/library-${version[$name]}.dll"
    elif [[ $name == *.dll ]]; then
      source="$libraries/library-2.5.0.7.dll"
    fi
    { cat "$source"; echo "version $1 $2/$name"; } > "$folder/$name"
    touch -d "@$seconds" "$folder/$name"
  done
}

write_project() {  # VERSION
  cat <<TOML
[product]
name = "$product"
title = "$product $1"
install-folder = "<ProgramFiles>\\\\$product"
uninstaller = "uninstall.exe"
previous-install = { root = "HKCU", key = "Software\\\\$product", value = "Folder" }

[wizard]
pages = ["folder", "installing", "finish"]

[[registry]]
root = "HKCU"
key = "Software\\\\$product"
name = "Folder"
data = "%InstallPath%"
TOML
  local folder mode rule expected
  for row in "${cases[@]}"; do
    read -r folder mode rule expected <<< "$row"
    printf '\n[[files]]\nsource = "%s"\n' "$(source_folder "$1" "$folder")"
    [ "$folder" = . ] || printf 'target = "%%InstallPath%%\\\\%s"\n' "$folder"
    [ "$1" = 1 ] || printf 'overwrite = "%s"\ncompare = "%s"\n' "$mode" "$rule"
  done
}

# Runs version $1's wizard; the destination page must offer $2. The
# installing page is over within the pause, so that the page read is the
# finish page.
install_version() {  # VERSION OFFERED-FOLDER
  local caption="$product $1 Setup"
  driver launch "$(winpath "$work/setup-v$1.exe")" "" wait-window "$caption" "#32770" 30 \
    select-page expect-text 1018 "$2" screenshot "$(winpath "$shots/upgrade_destination_v$1.png")" \
    type 1018 "$chosen_win" select-frame click 1011 \
    wait-text 1001 "Setup complete" 60 select-frame click 1012 wait-exit 0 60 ||
    fail "version $1: the wizard did not run through to Finish"
}

# Whether each group's files are version 2's where the table says R.
check_replacements() {
  local folder mode rule expected i name installed seen
  for row in "${cases[@]}"; do
    read -r folder mode rule expected <<< "$row"
    seen=
    for i in "${!files[@]}"; do
      name=${files[$i]}
      installed="$chosen_folder/$folder/$name"
      if cmp -s "$installed" "$work/$(source_folder 2 "$folder")/$name"; then seen+=R
      elif cmp -s "$installed" "$work/$(source_folder 1 "$folder")/$name"; then seen+=-
      else seen+=?; fi
    done
    [ "$seen" = "$expected" ] || fail "$mode by $rule replaced $seen (${files[*]}), expected $expected"
  done
}

product_state() {  # OUT
  prefix_state "$1" "$default_folder" "$chosen_folder" "$product_key" "$uninstall_key"
}

# What a run that failed half-way may have left.
forget_product() {
  rm -rf "$default_folder" "$chosen_folder"
  run_wine reg delete "$product_key" /f /reg:32 >/dev/null 2>&1 || true
  run_wine reg delete "$uninstall_key" /f /reg:32 >/dev/null 2>&1 || true
}

for row in "${cases[@]}"; do
  read -r folder _ <<< "$row"
  make_payload 1 "$folder"
  make_payload 2 "$folder"
done
for v in 1 2; do
  write_project $v > "$work/v$v.toml"
  "$builder" -q build "$work/v$v.toml" --stub "$stub" -o "$work/setup-v$v.exe" || fail "version $v did not build"
done
[ "$(id -u)" -eq 0 ] && chown -R "$test_user" "$work"

forget_product
product_state "$work/before.txt"
install_version 1 "C:\\Program Files (x86)\\$product"
install_version 2 "$chosen_win"
[ ! -e "$default_folder" ] || fail "an installation went to the default folder"
check_replacements
echo "upgrade: ${#cases[@]} groups replaced what their mode and rule let through"

# The removal: nothing is left for the leftover view.
uninstaller=$(registered_uninstaller "$product" | tr -d '"')
[ -n "$uninstaller" ] || fail "no uninstall registration"
driver launch "$uninstaller" "" wait-message-box 30 expect-message-box "$product Uninstall" \
  "Are you sure you want to completely remove $product 2?" question press 6 wait-exit 0 30 \
  follow-window "$product Uninstall" "#32770" 30 wait-message-box 60 \
  expect-message-box "$product Uninstall" "$product 2 have been succesfully removed from your computer." none \
  press 1 || fail "the removal did not end with its success message"
eventually "[ ! -e '$chosen_folder' ]" 20 || fail "the installation folder is still there: $(ls -R "$chosen_folder")"
product_state "$work/after.txt"
expect_same_state "$work/before.txt" "$work/after.txt"
echo "upgrade: removed whole, the prefix as before"
