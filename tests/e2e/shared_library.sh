#!/usr/bin/env bash
# Two products that share a library in a shared file group, installed and
# removed through their own wizards and uninstallers: each installation
# counts the library up (1, then 2: the second keeps the first one's copy,
# of the same version, and is counted all the same), the first removal
# counts it down and keeps it, the last one asks the shared-file question,
# and Yes removes the library and its count. Afterwards the prefix is as it
# was before.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/prefix_state.sh"
work=$(e2e_workdir shared_library)
shots=$(screenshot_dir)
builder="$CARROW_BUILD/builder/carrow-build"
program_files="$prefix/drive_c/Program Files (x86)"
library_name=carrow_e2e_shared.dll
library="$program_files/Common Files/$library_name"
library_win='C:\Program Files (x86)\Common Files\'"$library_name"
shared_counts='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\SharedDLLs'
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'

# The library's shared count, or "absent". Only this value is read: other
# tests of the prefix may hold counts of their own meanwhile.
shared_count() {
  run_wine reg query "$shared_counts" /v "$library_win" /reg:32 2>/dev/null | tr -d '\r' |
    awk '$0 ~ /REG_DWORD/ { printf "%d\n", $NF; found = 1 } END { if (!found) print "absent" }'
}

expect_count() {  # EXPECTED WHEN
  local count; count=$(shared_count)
  [ "$count" = "$1" ] || fail "$2: the library's shared count is $count, not $1"
}

# What either product touches: folders, the library, registrations, count.
product_state() {  # OUT
  prefix_state "$1" "$program_files/CarrowE2E Shared A" "$program_files/CarrowE2E Shared B" "$library" \
    "$uninstall_key\\CarrowE2E Shared A" "$uninstall_key\\CarrowE2E Shared B"
  echo "shared count: $(shared_count)" >> "$1"
}

# What a run that failed half-way may have left.
forget_products() {
  local letter
  rm -rf "$program_files/CarrowE2E Shared A" "$program_files/CarrowE2E Shared B" "$library"
  for letter in A B; do
    run_wine reg delete "$uninstall_key\\CarrowE2E Shared $letter" /f /reg:32 >/dev/null 2>&1 || true
  done
  run_wine reg delete "$shared_counts" /v "$library_win" /f /reg:32 >/dev/null 2>&1 || true
}

build_product() {  # LETTER
  "$builder" -q build "$work/${1,,}.toml" --stub "$stub" -o "$work/setup_${1,,}.exe" ||
    fail "product $1: the package did not build"
}

install_product() {  # LETTER
  local caption="CarrowE2E Shared $1 Setup"
  # The page is taken once the frame shows Finish, not while the installing
  # page may still be there.
  driver launch "$(winpath "$work/setup_${1,,}.exe")" "" wait-window "$caption" "#32770" 30 \
    wait-text 1012 "&Finish" 30 select-page expect-text 1001 "Setup complete" select-frame click 1012 wait-exit 0 30 ||
    fail "product $1: the wizard did not run through to Finish"
  [ -f "$program_files/CarrowE2E Shared $1/${1,,}.txt" ] || fail "product $1: its own file is missing"
  cmp -s "$work/shared/$library_name" "$library" || fail "product $1: the shared library is missing"
}

# Starts product $1's registered uninstaller; the copy's window follows, the
# steps after the letter run in it, and its success message ends the run.
remove_product() {  # LETTER STEP...
  local product="CarrowE2E Shared $1" command
  shift
  command=$(registered_uninstaller "$product" | tr -d '"')
  [ -n "$command" ] || fail "$product: no uninstall registration"
  driver launch "$command" "" wait-message-box 30 expect-message-box "$product Uninstall" \
    "Are you sure you want to completely remove $product?" question press 6 wait-exit 0 30 \
    follow-window "$product Uninstall" "#32770" 30 "$@" \
    follow-window "$product Uninstall" "#32770" 30 wait-message-box 60 \
    expect-message-box "$product Uninstall" "$product have been succesfully removed from your computer." none \
    press 1 || fail "$product: the removal did not run as expected"
  for _ in $(seq 40); do [ -e "$program_files/$product" ] || break; sleep 0.5; done
  [ ! -e "$program_files/$product" ] || fail "$product: its folder stayed: $(ls -R "$program_files/$product")"
}

question="The system indicates that the following shared file is no longer used by any programs. \
If any programs are still using this file and it is removed, those programs may not function. \
Are you sure you want to remove the shared file? 

File name: $library_name
Located in: C:\\Program Files (x86)\\Common Files

Leaving this file will not harm your system. If you are not sure what to do, \
it is suggested that you choose to not to remove this shared component."

cp -r "$(dirname "$0")/shared_library/." "$work/"
mkdir -p "$work/shared"
cp "$CARROW_CROSS/tests/unit/versioned_library.dll" "$work/shared/$library_name"
[ "$(id -u)" -eq 0 ] && chown -R "$test_user" "$work"
build_product A
build_product B

forget_products
product_state "$work/before.txt"
install_product A
expect_count 1 "after installing A"
install_product B
expect_count 2 "after installing B"
echo "shared library: installed twice, counted 2"

remove_product A
[ -f "$library" ] || fail "removing A removed the library that B still uses"
expect_count 1 "after removing A"
echo "shared library: A removed, the library kept, counted 1"

remove_product B wait-window "Shared File Detected" "#32770" 30 expect-text 1001 "$question" \
  screenshot "$(winpath "$shots/shared_file_question.png")" click 1
[ ! -e "$library" ] || fail "removing B kept the library after Yes"
product_state "$work/after.txt"
expect_same_state "$work/before.txt" "$work/after.txt"
echo "shared library: B removed after the question, the library and its count gone, the prefix as before"
