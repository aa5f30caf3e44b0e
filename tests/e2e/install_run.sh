#!/usr/bin/env bash
# One installation from the destination folder page through the installing
# page to the finish page, in both layouts: a refused folder, the folder
# typed again, the files placed by the worker the installing page starts,
# the install log and the uninstall registration written, and the finish
# item left checked opened at the end of the run. Screenshots of each page.
source "$(dirname "$0")/lib.sh"
work=$(e2e_workdir install_run)
shots=$(screenshot_dir)
builder="$CARROW_BUILD/builder/carrow-build"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
file_count=1500

# A payload of many small files keeps the installing page up long enough
# to be looked at.
make_payload() {  # FOLDER
  mkdir -p "$1/docs"
  for i in $(seq 1 "$file_count"); do printf 'file %d\n' "$i" > "$1/docs/file$i.txt"; done
  printf 'Read me\n' > "$1/readme.txt"
  cp "$CARROW_CROSS/tests/unit/marker_program.exe" "$1/"
}

registration() {  # PRODUCT
  run_wine reg query "$uninstall_key\\$1" /v UninstallString /reg:32 2>/dev/null | tr -d '\r' |
    sed -n 's/.*REG_SZ *//p'
}

remove_registration() { run_wine reg delete "$uninstall_key\\$1" /f /reg:32 >/dev/null 2>&1 || true; }

install_in_layout() {  # LAYOUT COMPACT
  local layout=$1 compact=$2
  local dir="$work/$layout" product="Carrow Run $layout"
  local target="$dir/Installed/Carrow Run" caption="$product Setup"
  local target_win; target_win=$(winpath "$target")
  mkdir -p "$dir"
  make_payload "$dir/payload"
  cat > "$dir/project.toml" <<TOML
[product]
name = "$product"
install-folder = "${target_win//\\/\\\\}"
uninstaller = "uninstall.exe"
finish = ["%InstallPath%\\\\marker_program.exe", "%InstallPath%\\\\readme.txt"]
compact-layout = $compact

[wizard]
pages = ["folder", "ready", "installing", "finish"]

[[files]]
source = "payload"
TOML
  [ "$(id -u)" -eq 0 ] && chown -R "$test_user" "$dir"
  "$builder" -q build "$dir/project.toml" --stub "$stub" -o "$dir/setup.exe" || fail "$layout: the package did not build"
  remove_registration "$product"
  trap 'remove_registration "'"$product"'"' EXIT

  local shot="$shots/install-run-$layout"
  driver launch "$(winpath "$dir/setup.exe")" "" \
    wait-window "$caption" "#32770" 30 \
    select-page expect-text 1018 "$target_win" expect-text 1001 "Select destination folder" \
    select-frame screenshot "$(winpath "$shot-folder.png")" \
    select-page type 1018 'Programs\Carrow Run' select-frame click 1011 \
    wait-message-box 10 \
    expect-message-box "$caption" \
      'The folder you entered is not a valid full path. Please enter a folder such as C:\Program Files\Product.' stop \
    press 1 wait-window "$caption" "#32770" 10 \
    select-page expect-text 1018 'Programs\Carrow Run' type 1018 "$target_win" select-frame click 1011 \
    select-page expect-text 1001 "Ready to install" select-frame click 1011 \
    select-page expect-text 1001 "Installing" select-frame screenshot "$(winpath "$shot-installing.png")" \
    wait-text 1001 "Setup complete" 60 select-frame screenshot "$(winpath "$shot-finish.png")" \
    select-page click 1005 select-frame click 1012 \
    wait-exit 0 60 || fail "$layout: the wizard did not run through to Finish"

  diff -r "$dir/payload" "$target" -x uninstall.exe -x uninstall.log -x launched.txt > "$dir/diff.txt" ||
    fail "$layout: the installed files differ: $(head -5 "$dir/diff.txt")"
  [ -f "$target/uninstall.exe" ] || fail "$layout: no uninstaller"
  local log="$target/uninstall.log"
  [ -f "$log" ] || fail "$layout: no install log"
  # Every file placed, the uninstaller and the log itself, each once.
  (cd "$dir/payload" && find . -type f | sed 's#^\./##'; printf 'uninstall.exe\nuninstall.log\n') | sort > "$dir/expected.txt"
  tr -d '\r' < "$log" | prefix="b,$target_win\\" awk 'index($0, ENVIRON["prefix"]) == 1 {
    print substr($0, length(ENVIRON["prefix"]) + 1) }' | tr '\\' / | sort > "$dir/logged.txt"
  cmp -s "$dir/expected.txt" "$dir/logged.txt" || fail "$layout: the log's files differ: $(diff "$dir/expected.txt" "$dir/logged.txt" | head -5)"
  local placed; placed=$(wc -l < "$dir/logged.txt")
  grep -qxF "e,2,${uninstall_key#HKLM\\}\\$product,1" < <(tr -d '\r' < "$log") || fail "$layout: the log misses the registration"
  local command; command=$(registration "$product")
  [ "$command" = "\"$target_win\\uninstall.exe\"" ] || fail "$layout: the uninstall registration reads '$command'"
  # The end of the run opens the item left checked, and only that one.
  for _ in $(seq 1 50); do [ -f "$target/launched.txt" ] && break; sleep 0.2; done
  [ -f "$target/launched.txt" ] || fail "$layout: the checked finish item was not opened"
  remove_registration "$product"
  trap - EXIT
  echo "install run ($layout): $placed files placed, logged and registered"
}

install_in_layout standard false
install_in_layout compact true
