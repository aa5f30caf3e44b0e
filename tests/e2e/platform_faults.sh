#!/usr/bin/env bash
# Faults of the platform under a real installation and removal:
# - a target file kept open by another program while it is installed (the
#   question repeats on Yes; No writes it under a CRW name for replacement at
#   restart) and while it is removed (the question repeats on Yes; No puts it
#   on the restart deletion list and the restart is offered);
# - a folder the user may not write into, and a read-only existing file;
# - the installer killed in the middle of its file phase, and the same
#   package installed cleanly afterwards.
# A full drive has its own scenario (disk_full). Nothing here restarts the
# system: every restart question is answered No.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/files_package.sh"
work=$(e2e_workdir platform_faults)
shots=$(screenshot_dir)
holder_exe=$(winpath "$CARROW_CROSS/tests/e2e/file_holder/file-holder.exe")
uninstall_root='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
session_key='HKLM\System\CurrentControlSet\Control\Session Manager'
pending_value=PendingFileRenameOperations

temp=$(wine_folder TEMP)
temp_files() { ls "$temp" 2>/dev/null | grep -E '^CRW.*\.tmp$' | LC_ALL=C sort || true; }
remove_registration() { run_wine reg delete "$uninstall_root\\$1" /f /reg:32 >/dev/null 2>&1 || true; }

# The delayed moves and deletions the scenario scheduled are taken back, so
# that no later start of the prefix acts on them.
clear_pending_operations() { run_wine reg delete "$session_key" /v "$pending_value" /f >/dev/null 2>&1 || true; }
pending_operations() {
  run_wine reg query "$session_key" /v "$pending_value" 2>/dev/null | tr -d '\r' | sed -n "s/.*REG_MULTI_SZ *//p"
}

# Keeps the file open until its flag file is deleted; waits until it holds.
hold_file() {  # PATH
  flag="$work/held.flag"
  rm -f "$flag"
  run_wine "$CARROW_CROSS/tests/e2e/file_holder/file-holder.exe" "$(winpath "$1")" "$(winpath "$flag")" 120 \
    < /dev/null > "$work/holder.out" 2>&1 &
  holder_pid=$!
  for _ in $(seq 1 300); do [ -f "$flag" ] && return; sleep 0.1; done
  fail "the file holder did not open $1: $(cat "$work/holder.out")"
}
release_file() {
  rm -f "$flag"
  wait "$holder_pid" || true
}

in_use_during_install() {  # FOLDER PRODUCT
  local folder=$1 product=$2 caption="$2 Setup"
  local busy="$1/busy.dll" busy_win; busy_win=$(winpath "$busy")
  mkdir -p "$work/busy/payload" "$folder"
  printf 'new content\n' > "$work/busy/payload/busy.dll"
  printf 'other\n' > "$work/busy/payload/other.txt"
  printf 'old content\n' > "$busy"
  build_files_package "$product" "$folder" "$work/busy/payload" "$work/busy/setup.exe"
  local question="The installer needs to update the file '$busy_win',  
but it is currently in use by another application. Would you like to try replacing it again  
before requiring a reboot to replace the file?"
  local before; before=$(temp_files)
  hold_file "$busy"
  driver launch "$(winpath "$work/busy/setup.exe")" "" wait-window "$caption" "#32770" 30 click 1011 \
    wait-message-box 30 expect-message-box "$caption" "$question" exclamation \
    screenshot "$(winpath "$shots/platform-faults-in-use-install.png")" press 6 \
    wait-message-box 10 expect-message-box "$caption" "$question" exclamation press 7 \
    wait-window "$caption" "#32770" 30 wait-text 1012 "&Finish" 60 \
    select-page expect-text 1003 "Some files were in use and will be replaced when the computer restarts." \
    click 1006 select-frame screenshot "$(winpath "$shots/platform-faults-in-use-finish.png")" click 1012 \
    wait-message-box 10 expect-message-box "$caption" "Please restart your computer before you use $product." none \
    press 1 wait-exit 0 30 || fail "in use while installed: the wizard did not go as expected"
  release_file
  [ "$(cat "$busy")" = "old content" ] || fail "in use while installed: the file in use was changed"
  [ -f "$folder/other.txt" ] || fail "in use while installed: the other file was not installed"
  tr -d '\r' < "$folder/uninstall.log" | grep -qixF "b,$busy_win" && fail "in use while installed: the file in use has a log line"
  local waiting; waiting=$(comm -13 <(echo "$before") <(temp_files))
  [ "$(echo "$waiting" | wc -w)" -eq 1 ] || fail "in use while installed: expected one CRW file waiting, saw '$waiting'"
  [ "$(cat "$temp/$waiting")" = "new content" ] || fail "in use while installed: the CRW file does not hold the new content"
  pending_operations | grep -qiF "$waiting" || fail "in use while installed: no replacement scheduled: $(pending_operations)"
  pending_operations | grep -qiF "$busy_win" || fail "in use while installed: the replacement does not name the target"
  rm -f "$temp/$waiting"
  clear_pending_operations
  echo "in use while installed: asked again on Yes, written as $waiting for the restart on No"
}

# The folder was there before the installation, so it is not offered among
# the leftovers although the file in use stays in it: the window closes and
# the restart is offered at once.
in_use_during_removal() {  # FOLDER PRODUCT
  local folder=$1 product=$2 other="$1/other.txt" other_win; other_win=$(winpath "$1/other.txt")
  local question="The file $other_win 
is currently in use by another application.
Would you like to try deleting the file again, rather than 
initiating a reboot at the end of the uninstallation process?"
  local restart="To complete the uninstallation your computer must be restarted. 
Some files are in use and can be deleted during system reboot only. 

Restart the system now?"
  hold_file "$other"
  driver launch "$(winpath "$folder/uninstall.exe")" "" wait-message-box 30 press 6 wait-exit 0 30 \
    follow-window "Deleting File" "#32770" 30 expect-message-box "Deleting File" "$question" exclamation \
    screenshot "$(winpath "$shots/platform-faults-in-use-removal.png")" press 6 \
    follow-window "Deleting File" "#32770" 30 expect-message-box "Deleting File" "$question" exclamation press 7 \
    wait-message-box 30 expect-message-box "$product Uninstall" "$restart" question press 7 || fail "in use while removed: the removal did not go as expected"
  release_file
  [ -f "$other" ] || fail "in use while removed: the file in use is gone"
  pending_operations | grep -qiF "$other_win" || fail "in use while removed: no deletion scheduled: $(pending_operations)"
  clear_pending_operations
  echo "in use while removed: asked again on Yes, left for deletion at restart on No"
}

# A folder the user may not write into: the host folder belongs to root
# with mode 0555. The worker cannot create the product's folder beneath it,
# asks, and No rolls back and closes the wizard with nothing written.
folder_without_rights() {
  local product="Carrow Refused" locked="$work/refused/locked"
  local caption="$product Setup" folder="$locked/Carrow Refused"
  mkdir -p "$work/refused/payload" "$locked"
  printf 'payload\n' > "$work/refused/payload/file.txt"
  build_files_package "$product" "$folder" "$work/refused/payload" "$work/refused/setup.exe"
  chown root "$locked" && chmod 0555 "$locked"
  local shown
  shown=$(driver launch "$(winpath "$work/refused/setup.exe")" "" wait-window "$caption" "#32770" 30 click 1011 \
    wait-message-box 30 print-message-box screenshot "$(winpath "$shots/platform-faults-no-rights.png")" \
    press 7 wait-exit 0 30) || fail "without write rights: the wizard did not end after No"
  chmod 0755 "$locked"
  grep -qF "text: Error creating a directory '$(winpath "$folder")'. \\n" <<<"$shown" ||
    fail "without write rights: unexpected message: $shown"
  [ -z "$(ls -A "$locked")" ] || fail "without write rights: something was written: $(ls -A "$locked")"
  run_wine reg query "$uninstall_root\\$product" /reg:32 >/dev/null 2>&1 && fail "without write rights: registered"
  echo "without write rights: $(grep '^text' <<<"$shown" | cut -c7-80)...; No left nothing"
}

# Read-only existing files: one the user owns loses its read-only mark and
# is replaced; one owned by root cannot be opened for writing, is asked
# about, and Yes skips it and ends with the error note.
read_only_files() {
  local product="Carrow Read Only" folder="$work/readonly/Carrow Read Only"
  local caption="$product Setup"
  mkdir -p "$work/readonly/payload" "$folder"
  printf 'new own\n' > "$work/readonly/payload/own.txt"
  printf 'new root\n' > "$work/readonly/payload/root.txt"
  build_files_package "$product" "$folder" "$work/readonly/payload" "$work/readonly/setup.exe"
  printf 'old own\n' > "$folder/own.txt"
  printf 'old root\n' > "$folder/root.txt"
  chown "$test_user" "$folder/own.txt" && chmod 0444 "$folder/own.txt"
  chown root "$folder/root.txt" && chmod 0444 "$folder/root.txt"
  local root_win; root_win=$(winpath "$folder/root.txt")
  local shown
  shown=$(driver launch "$(winpath "$work/readonly/setup.exe")" "" wait-window "$caption" "#32770" 30 click 1011 \
    wait-message-box 30 print-message-box press 6 wait-window "$caption" "#32770" 30 wait-text 1012 "&Finish" 60 \
    select-page print-text 1007 select-frame click 1012 wait-exit 0 30) ||
    fail "read-only files: the wizard did not go as expected: $shown"
  grep -qF "'$root_win'" <<<"$shown" || fail "read-only files: the question does not name the file: $shown"
  [ "$(cat "$folder/own.txt")" = "new own" ] || fail "read-only files: the user's own read-only file was not replaced"
  [ "$(cat "$folder/root.txt")" = "old root" ] || fail "read-only files: the refused file changed"
  remove_registration "$product"
  echo "read-only files: own one replaced; refused one asked about ($(grep '^text' <<<"$shown" | cut -c7-60)...), skipped"
}

# The installer killed while it places files. What is left: the files
# placed so far, and the live log and uninstaller image in the temporary
# folder, which nothing removes. The same package then installs cleanly.
killed_installer() {
  local product="Carrow Killed" folder="$work/killed/Carrow Killed" caption="Carrow Killed Setup"
  mkdir -p "$work/killed/payload"
  for i in $(seq 1 1500); do printf 'file %d\n' "$i" > "$work/killed/payload/file$i.txt"; done
  build_files_package "$product" "$folder" "$work/killed/payload" "$work/killed/carrow-killed-setup.exe"
  local before; before=$(temp_files)
  driver launch "$(winpath "$work/killed/carrow-killed-setup.exe")" "" wait-window "$caption" "#32770" 30 \
    click 1011 select-page wait-text 1004 "Installing files..." 30 sleep 120000 > /dev/null 2>&1 &
  local driver_pid=$!
  for _ in $(seq 1 300); do [ "$(ls "$folder" 2>/dev/null | wc -l)" -gt 100 ] && break; sleep 0.1; done
  run_wine taskkill /F /IM carrow-killed-setup.exe > /dev/null 2>&1 || fail "killed installer: taskkill failed"
  kill "$driver_pid" 2>/dev/null || true
  wait "$driver_pid" 2>/dev/null || true
  local placed left
  placed=$(ls "$folder" | wc -l)
  left=$(comm -13 <(echo "$before") <(temp_files) | tr '\n' ' ')
  [ "$placed" -gt 0 ] && [ "$placed" -lt 1500 ] || fail "killed installer: $placed files placed, not part of them"
  [ -e "$folder/uninstall.log" ] && fail "killed installer: an install log was written"
  driver launch "$(winpath "$work/killed/carrow-killed-setup.exe")" "" wait-window "$caption" "#32770" 30 \
    click 1011 wait-text 1012 "&Finish" 90 click 1012 wait-exit 0 30 || fail "killed installer: the new run did not finish"
  diff -r "$work/killed/payload" "$folder" -x uninstall.exe -x uninstall.log > "$work/killed/diff.txt" ||
    fail "killed installer: the new run's files differ: $(head -3 "$work/killed/diff.txt")"
  [ "$(tr -d '\r' < "$folder/uninstall.log" | grep -c '^b,')" -eq 1502 ] || fail "killed installer: the new log does not list every file"
  remove_registration "$product"
  for name in $left; do rm -f "$temp/$name"; done
  echo "killed installer: left $placed of 1500 files and the temporary files $left; the new run installed all"
}

clear_pending_operations
trap 'clear_pending_operations; remove_registration "Carrow Busy"; chmod -R u+w "$work"' EXIT
in_use_during_install "$work/busy/Carrow Busy" "Carrow Busy"
in_use_during_removal "$work/busy/Carrow Busy" "Carrow Busy"
folder_without_rights
read_only_files
killed_installer
