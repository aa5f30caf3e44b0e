# Version 2 of a product over version 1, ended before it committed: cancelled
# in each phase of the worker, stopped by a failure answered No, killed in
# the middle of its files and followed by a new start. Each time version 1
# is as it was, byte for byte: its files (one of them read-only), the
# shortcut, the registry values and the INI entries version 2 changed, and
# no kept copy ("CRW" name) is left behind.

upgrade_install_question="Do you want to cancel the installation? Everything installed so far will be removed."
upgrade_exit_question="Setup is not complete. If you quit now, the program will not be installed.

Do you want to exit Setup?"

upgrade_programs() { echo "$(wine_folder APPDATA)/Microsoft/Windows/Start Menu/Programs"; }

# The row's product: its folder, key, INI file and shortcut folder, the
# places the table keeps.
upgrade_places() {  # PRODUCT
  folder="$program_files/$1" key="HKCU\\Software\\CarrowE2E\\$1" ini="$row/settings.ini"
  group="$(upgrade_programs)/$1"
  clear_places "$folder" "$key" "$ini" "$group" "$uninstall_root\\$1" 'HKCR\.carrowupgrade1' 'HKCR\CarrowUpgrade.Doc1'
}

# Builds $row/v$VERSION.exe: a welcome page, then the installing page.
# Version 2 changes every file, value, entry and shortcut of version 1 and
# adds items to each phase in proportion to COUNT, so that each phase lasts
# long enough for a click.
# With "blocked", version 2's z-blocker is a file where version 1 has a
# folder.
upgrade_package() {  # PRODUCT VERSION COUNT [blocked]
  local product=$1 v=$2 count=$3 dir=$row/v$2 i ini_toml key_toml="\"Software\\\\CarrowE2E\\\\$1\""
  ini_toml=$(toml_text "$row/settings.ini")
  mkdir -p "$dir/payload/docs"
  printf 'readme, version %s\n' "$v" >"$dir/payload/a-readme.txt"
  printf 'locked, version %s\n' "$v" >"$dir/payload/a-locked.txt"
  if [ "${4:-}" = blocked ]; then
    printf 'a file now\n' >"$dir/payload/z-blocker"
  else
    mkdir -p "$dir/payload/z-blocker" && printf 'inside, version %s\n' "$v" >"$dir/payload/z-blocker/inside.txt"
  fi
  for i in $(seq 1 "$count"); do printf 'doc %d, version %s\n' "$i" "$v" >"$dir/payload/docs/doc$i.txt"; done
  {
    cat <<TOML
[product]
name = "$product"
install-folder = "<ProgramFiles>\\\\$product"
uninstaller = "uninstall.exe"
transactional = true
[wizard]
pages = ["welcome", "installing", "finish"]
[[files]]
source = "v$v/payload"
TOML
    for i in $(seq 0 $((count / 25))); do
      printf '[[shortcuts]]\nlink = "<Programs>\\\\%s\\\\Readme%d.lnk"\n' "$product" "$i"
      printf 'target = "%%InstallPath%%\\\\a-readme.txt"\narguments = "version %s"\n' "$v"
    done
    for i in $(seq 0 $((count * 4 / 5))); do
      printf '[[registry]]\nroot = "HKCU"\nkey = %s\nname = "Value%d"\ndata = "version %s"\n' \
        "$key_toml" "$i" "$v"
    done
    for i in $(seq 0 $((count * 3 / 5))); do
      printf '[[ini]]\nfile = %s\nsection = "Main"\nkey = "Key%d"\nvalue = "version %s"\n' \
        "$ini_toml" "$i" "$v"
    done
    for i in $(seq 1 $((count / 16))); do
      printf '[[associations]]\nextension = ".carrowupgrade%d"\ntype-name = "CarrowUpgrade.Doc%d"\n' "$i" "$i"
      printf 'description = "Upgrade document"\ncommand = "notepad.exe \\"%%1\\""\n'
    done
  } | build_row_package
  mv "$row/setup.exe" "$row/v$v.exe"
}

# Version 1 installed through Finish, its one file made read-only, and the
# places' state recorded.
upgrade_version_one() {  # PRODUCT
  upgrade_package "$1" 1 0
  [ "$(id -u)" -eq 0 ] && chown -R "$test_user" "$row"
  driver launch "$(winpath "$row/v1.exe")" "" wait-window "$1 Setup" "#32770" $row_limit click 1011 \
    wait-text 1012 "&Finish" $row_limit click 1012 wait-exit 0 $row_limit || fail "version 1 did not install"
  chmod a-w "$folder/a-locked.txt"
  prefix_state "$row/version-one.state" "$folder" "$key" "$ini" "$group"
}

# The places as version 1 left them, the read-only file still read-only.
upgrade_expect_version_one() {  # CASE
  local left
  prefix_state "$row/now.state" "$folder" "$key" "$ini" "$group"
  expect_same_state "$row/version-one.state" "$row/now.state" || fail "$1: version 1 is not as it was"
  [ -z "$(find "$folder/a-locked.txt" -perm /222)" ] || fail "$1: the read-only file lost its attribute"
  left=$(find "$folder" "$group" "$(dirname "$ini")" -maxdepth 2 -name 'CRW*' 2>/dev/null)
  [ -z "$left" ] || fail "$1: kept copies left: $left"
  expect_gone "HKCR\\.carrowupgrade1"
}

upgrade_cancel_in_phase() {  # PRODUCT ACTION-TEXT
  driver launch "$(winpath "$row/v2.exe")" "" wait-window "$1 Setup" "#32770" $row_limit click 1011 \
    select-page wait-text 1004 "$2" 60 select-frame click 1012 wait-message-box $row_limit \
    expect-message-box "$1 Setup" "$upgrade_install_question" question press 6 wait-exit 0 60 ||
    fail "cancel while '$2' did not end the wizard"
}

row_upgrade_cancelled_in_each_phase() {
  local product="CarrowE2E Upgrade Cancel" folder key ini group phase
  upgrade_places "$product"
  upgrade_version_one "$product"
  upgrade_package "$product" 2 1000
  for phase in "Installing files..." "Creating Start menu shortcut..." "Creating registry entries..." \
    "Modifying INI files..." "Creating associations..."; do
    upgrade_cancel_in_phase "$product" "$phase"
    upgrade_expect_version_one "cancel while '$phase'"
  done
  remove_registered "$product"
  expect_gone "$folder" "$key" "$uninstall_root\\$product"
}

# Version 2 places a file where version 1 has a folder, last of its files:
# the refusal, answered No, ends the installation after every other file was
# replaced.
row_upgrade_failure_answered_no() {
  local product="CarrowE2E Upgrade Failure" folder key ini group shown
  upgrade_places "$product"
  upgrade_version_one "$product"
  upgrade_package "$product" 2 10 blocked
  [ "$(id -u)" -eq 0 ] && chown -R "$test_user" "$row"
  shown=$(driver launch "$(winpath "$row/v2.exe")" "" wait-window "$product Setup" "#32770" $row_limit \
    click 1011 wait-message-box $row_limit print-message-box press 7 wait-exit 0 $row_limit) ||
    fail "the refused file was not asked about"
  grep -qF 'z-blocker' <<<"$shown" || fail "the question does not name the refused file: $shown"
  upgrade_expect_version_one "a failure answered No"
  remove_registered "$product"
}

# Killed while it places files, version 2 leaves its files, its kept copies
# and its live log; the next start of a package of the product puts version
# 1 back before its first page shows, and is cancelled there.
row_upgrade_killed_then_started_again() {
  local product="CarrowE2E Upgrade Killed" folder key ini group driver_pid replaced kept
  upgrade_places "$product"
  upgrade_version_one "$product"
  upgrade_package "$product" 2 1500
  mv "$row/v2.exe" "$row/carrow-upgrade-killed.exe"
  [ "$(id -u)" -eq 0 ] && chown -R "$test_user" "$row"
  driver launch "$(winpath "$row/carrow-upgrade-killed.exe")" "" wait-window "$product Setup" "#32770" \
    $row_limit click 1011 select-page wait-text 1004 "Installing files..." $row_limit sleep 120000 \
    >/dev/null 2>&1 &
  driver_pid=$!
  for _ in $(seq 1 300); do
    [ "$(ls "$folder/docs" 2>/dev/null | wc -l)" -gt 100 ] && break
    sleep 0.1
  done
  run_wine taskkill /F /IM carrow-upgrade-killed.exe >/dev/null 2>&1 || fail "taskkill failed"
  kill "$driver_pid" 2>/dev/null || true
  wait "$driver_pid" 2>/dev/null || true
  replaced=$(grep -l 'version 2' "$folder/a-readme.txt" "$folder/a-locked.txt" 2>/dev/null | wc -l)
  kept=$(find "$folder" -maxdepth 1 -name 'CRW*' | wc -l)
  [ "$replaced" -eq 2 ] && [ "$kept" -ge 2 ] ||
    fail "the kill did not fall between the replacements: $replaced replaced, $kept kept"
  driver launch "$(winpath "$row/carrow-upgrade-killed.exe")" "" wait-window "$product Setup" "#32770" \
    $row_limit click 1012 wait-message-box $row_limit expect-message-box "$product Setup" \
    "$upgrade_exit_question" question press 6 wait-exit 0 $row_limit || fail "the new start did not run"
  upgrade_expect_version_one "a new start after the kill"
  remove_registered "$product"
}
