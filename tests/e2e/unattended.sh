#!/usr/bin/env bash
# Unattended deployment of a package that opts in: a silent installation
# into a folder with spaces, as a deployment tool starts it (cmd's start
# /wait, which hands back the whole exit code where Wine's own shell sees
# only its low 8 bits), with its diagnostic log and every value of its entry
# in the list of installed programs, which Wine's own list shows; the silent
# removal through that entry, after which nothing is left; the exit codes of
# the other endings; and a package that does not opt in, which ignores /S.
source "$(dirname "$0")/lib.sh"
work=$(e2e_workdir unattended)
builder="$CARROW_BUILD/builder/carrow-build"
product="CarrowQuiet"
caption="$product Setup"
uninstall_key="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$product"
folder_win='C:\Program Files\Carrow Quiet Folder'
folder=$(host_path "$folder_win")
today=$(date +%Y%m%d)

remove_registration() { run_wine reg delete "$uninstall_key" /f /reg:32 >/dev/null 2>&1 || true; }

# A project of NAME in DIR; the lines after the product's own go into
# [product], $files_lines into its file group.
write_project() {  # DIR NAME PRODUCT-LINES...
  local dir=$1 name=$2
  shift 2
  mkdir -p "$dir/payload/docs"
  printf 'Read me\n' > "$dir/payload/readme.txt"
  printf 'Guide\n' > "$dir/payload/docs/guide.txt"
  cp "$CARROW_CROSS/tests/unit/marker_program.exe" "$dir/payload/quiet.exe"
  {
    printf '[product]\nname = "%s"\ninstall-folder = "<ProgramFiles>\\\\%s"\n' "$name" "$name"
    printf '%s\n' "$@"
    printf '\n[[files]]\nsource = "payload"\n%s\n' "${files_lines:-}"
  } > "$dir/project.toml"
  [ "$(id -u)" -eq 0 ] && chown -R "$test_user" "$dir"
  "$builder" -q build "$dir/project.toml" --stub "$stub" -o "$dir/setup.exe" || fail "$name: the package did not build"
}

# The exit code of the command line, started and waited for as a deployment
# tool does; a batch file keeps its quotes and blanks as written.
exit_code_of() {  # COMMAND-LINE
  local batch="$work/start.bat"
  printf '@start /wait "" %s\r\n@echo exit=%%errorlevel%%\r\n' "$1" > "$batch"
  [ "$(id -u)" -eq 0 ] && chown "$test_user" "$batch"
  # cmd passes the code on, cut to 8 bits, as its own: the echo has it whole.
  { run_wine cmd /c "$(winpath "$batch")" || true; } | tr -d '\r' | sed -n 's/^exit=//p'
}

expect_exit() {  # WANTED COMMAND-LINE WHAT
  local seen; seen=$(exit_code_of "$2")
  [ "$seen" = "$1" ] || fail "$3: exit code $seen, wanted $1"
}

registry_value() {  # NAME
  run_wine reg query "$uninstall_key" /v "$1" /reg:32 2>/dev/null | tr -d '\r' |
    sed -n "s/^ *$1 *REG_[A-Z_]* *//p"
}

remove_registration
trap remove_registration EXIT
write_project "$work/quiet" "$product" 'unattended = true' 'version = "2.4.1"' 'publisher = "Carrow Works"' \
  'url = "https://example.com/quiet"' 'support-url = "https://example.com/quiet/help"' \
  'contact = "help@example.com"' 'icon = "quiet.exe"'
setup_win=$(winpath "$work/quiet/setup.exe")
log_win=$(winpath "$work/quiet/run log.txt")

# The silent installation: the folder takes the rest of the line, unquoted.
expect_exit 0 "\"$setup_win\" /S /LOG=\"$log_win\" /D=$folder_win" "the silent installation"
diff -r "$work/quiet/payload" "$folder" -x uninstall.exe -x uninstall.log > "$work/diff.txt" ||
  fail "the installed files differ: $(cat "$work/diff.txt")"
[ -f "$folder/uninstall.exe" ] && [ -f "$folder/uninstall.log" ] || fail "no uninstaller beside the files"

log="$work/quiet/run log.txt"
[ -f "$log" ] || fail "no diagnostic log"
for line in "start: \"$setup_win\" /S" "package: $setup_win" "folder: $folder_win" \
  "file placed: $folder_win\\docs\\guide.txt" "registry value: 2,${uninstall_key#HKLM\\},Publisher" \
  "end, exit code: 0"; do
  grep -qF -- "$line" "$log" || fail "the diagnostic log lacks '$line': $(cat "$log")"
done
grep -qE '^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} start: ' "$log" || fail "the log's lines carry no time"
cmp -s "$log" "$folder/uninstall.log" && fail "the diagnostic log is the install log"

while IFS='|' read -r name wanted; do
  seen=$(registry_value "$name")
  [ "$seen" = "$wanted" ] || fail "$name is '$seen', wanted '$wanted'"
done <<EOF
DisplayName|$product
UninstallString|"$folder_win\\uninstall.exe"
QuietUninstallString|"$folder_win\\uninstall.exe" /S
DisplayVersion|2.4.1
Publisher|Carrow Works
URLInfoAbout|https://example.com/quiet
HelpLink|https://example.com/quiet/help
Contact|help@example.com
DisplayIcon|$folder_win\\quiet.exe
InstallLocation|$folder_win
InstallDate|$today
NoModify|0x1
NoRepair|0x1
EOF
size_kib=$(( ($(cat "$work/quiet/payload/readme.txt" "$work/quiet/payload/docs/guide.txt" \
  "$work/quiet/payload/quiet.exe" | wc -c) + 1023) / 1024 ))
[ "$(registry_value EstimatedSize)" = "$(printf '0x%x' "$size_kib")" ] ||
  fail "EstimatedSize is $(registry_value EstimatedSize), wanted $size_kib KiB"
run_wine uninstaller --list | tr -d '\r' | grep -q "$product" || fail "Wine's list of programs lacks $product"

# The silent removal through the entry's own command: gone when it returns.
expect_exit 0 "$(registry_value QuietUninstallString)" "the silent removal"
[ ! -e "$folder" ] || fail "the removal left $(find "$folder")"
run_wine reg query "$uninstall_key" /reg:32 >/dev/null 2>&1 && fail "the removal left the product's entry"
run_wine uninstaller --list | tr -d '\r' | grep -q "$product" && fail "Wine still lists $product"

# The other endings of a silent run.
expect_exit 87 "\"$setup_win\" /S /quiet" "an unknown switch"
expect_exit 87 "\"$setup_win\" /S /LANG=7" "a language the package lacks"
expect_exit 0 "\"$setup_win\" /S /?" "the switch list asked for silently"
expect_exit 1603 "\"$setup_win\" /S /D=C:\\Program Files\\Bad*Name" "a folder that cannot be made"
[ ! -e "$(host_path 'C:\Program Files\Bad*Name')" ] || fail "the failed installation left its folder"
run_wine reg query "$uninstall_key" /reg:32 >/dev/null 2>&1 && fail "the failed installation left its entry"

# A damaged file area whose checksum still matches.
python3 - "$work/quiet/setup.exe" "$work/damaged.exe" <<'PY'
import struct, sys, zlib
data = bytearray(open(sys.argv[1], "rb").read())
archive = struct.unpack_from("<H", data, 0x12)[0]
first = struct.unpack_from("<I", data, archive)[0]
data[archive + first:archive + first + 16] = b"\xff" * 16
struct.pack_into("<I", data, 0x24, zlib.adler32(bytes(data[40:])) & 0xffffffff)
open(sys.argv[2], "wb").write(data)
PY
# And a package whose checksum fails: no box either.
python3 - "$work/quiet/setup.exe" "$work/corrupt.exe" <<'PY'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
data[-100] ^= 0xff
open(sys.argv[2], "wb").write(data)
PY
[ "$(id -u)" -eq 0 ] && chown "$test_user" "$work/damaged.exe" "$work/corrupt.exe"
expect_exit 1620 "\"$(winpath "$work/damaged.exe")\" /S /D=$folder_win" "a damaged file area"
expect_exit 1620 "\"$(winpath "$work/corrupt.exe")\" /S /D=$folder_win" "a failed checksum"
[ ! -e "$folder" ] || fail "the damaged packages left $(find "$folder")"

# A package that asks for a restart, over a file its overwrite rule keeps.
files_lines='overwrite = "never"' write_project "$work/restart" CarrowQuietRestart 'unattended = true' 'restart = true'
trap 'remove_registration; run_wine reg delete "${uninstall_key}Restart" /f /reg:32 >/dev/null 2>&1 || true' EXIT
restart_folder='C:\Program Files\Carrow Quiet Restart'
mkdir -p "$(host_path "$restart_folder")"
printf 'Mine\n' > "$(host_path "$restart_folder")/readme.txt"
[ "$(id -u)" -eq 0 ] && chown -R "$test_user" "$(host_path "$restart_folder")"
restart_log="$work/restart/run.txt"
expect_exit 3010 "\"$(winpath "$work/restart/setup.exe")\" /S /LOG=$(winpath "$restart_log") /D=$restart_folder" \
  "a restart that is needed"
grep -qF "file kept by its overwrite rule: $restart_folder\readme.txt" "$restart_log" ||
  fail "the diagnostic log does not tell of the kept file: $(cat "$restart_log")"
grep -qF "end, exit code: 3010" "$restart_log" || fail "the diagnostic log lacks the end: $(cat "$restart_log")"
[ "$(cat "$(host_path "$restart_folder")/readme.txt")" = "Mine" ] || fail "the kept file was overwritten"
expect_exit 0 "\"$restart_folder\\uninstall.exe\" /S" "its removal"
[ ! -e "$(host_path "$restart_folder")/quiet.exe" ] || fail "the restart package's removal left its files"
rm -rf "$(host_path "$restart_folder")"

# With a window: the switch list, the wizard's Cancel, an unknown switch.
driver launch "$setup_win" "/?" wait-message-box 20 \
  expect-message-box "$caption" "/S  /NORESTART  /LANG=id  /LOG=file  /D=folder (last)" information \
  press 1 wait-exit 0 20 || fail "/? did not list the switches"
driver launch "$setup_win" "/bogus" wait-message-box 20 \
  expect-message-box "$caption" "Unknown switch: /bogus" stop press 1 wait-exit 87 20 ||
  fail "an unknown switch was not named"
exit_question="Setup is not complete. If you quit now, the program will not be installed.

Do you want to exit Setup?"
driver launch "$setup_win" "" wait-window "$caption" "#32770" 30 click 1012 wait-message-box 10 \
  expect-message-box "$caption" "$exit_question" question press 6 wait-exit 1602 30 ||
  fail "the wizard's Cancel did not end with 1602"

# Without the opt-in the command line is not read: /S shows the wizard.
write_project "$work/plain" CarrowPlain
driver launch "$(winpath "$work/plain/setup.exe")" "/S /D=C:\\Elsewhere" wait-window "CarrowPlain Setup" "#32770" 30 \
  click 1012 wait-message-box 10 press 6 wait-exit 0 30 || fail "a package without the opt-in obeyed /S"
echo "unattended: ok"
