#!/usr/bin/env bash
# Installation folders that are awkward to carry around: one with spaces,
# commas and an ampersand, typed on the destination page, whose path every
# kind of record (files, shortcuts, a registry value, an INI file, launches,
# a library call) must keep whole; and one so deep that some of its files and
# a folder pass the platform's path limit, which are refused by name while the
# rest is installed. Both are then removed without a trace, and nothing is
# ever made at a path cut short.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/prefix_state.sh"
work=$(e2e_workdir long_paths)
builder="$CARROW_BUILD/builder/carrow-build"
programs="$prefix/drive_c/users/$test_user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
unit="$CARROW_CROSS/tests/unit"

toml_text() { printf '"%s"' "${1//\\/\\\\}"; }

# A package of NAME whose records all lean on the installation folder.
build_package() {  # NAME DIR
  local dir=$2 markers; markers=$(winpath "$2/markers")
  mkdir -p "$dir/markers"
  cat > "$dir/project.toml" <<EOF
[product]
name = "$1"
install-folder = "<ProgramFiles>\\\\$1"

[wizard]
pages = ["folder", "installing", "finish"]

[[files]]
source = "payload"

[[shortcuts]]
link = "<Programs>\\\\%ShortcutsGroup%\\\\Read me.lnk"
target = "%InstallPath%\\\\readme.txt"
folder = "%InstallPath%"

[[shortcuts]]
link = "%InstallPath%\\\\Read me.lnk"
target = "%InstallPath%\\\\readme.txt"

[[registry]]
root = "HKCU"
key = "Software\\\\$1"
name = "Folder"
data = "%InstallPath%"

[[ini]]
file = "%InstallPath%\\\\settings.ini"
section = "Paths"
key = "Folder"
value = "%InstallPath%"

[[launches]]
program = "%InstallPath%\\\\marker_program.exe"
file = $(toml_text "$markers\\launched.txt")

[[launches]]
program = $(toml_text "$(winpath "$unit/marker_program.exe")")
file = $(toml_text "$markers\\removed.txt")
folder = $(toml_text "$markers")
when = "removal"

[[registrations]]
library = "%InstallPath%\\\\sibling_component.dll"
function = "write_greeting"
first = $(toml_text "$markers\\unregistered.txt")
when = "removal"
EOF
  [ "$(id -u)" -eq 0 ] && chown -R "$test_user" "$dir"
  "$builder" -q build "$dir/project.toml" --stub "$stub" -o "$dir/setup.exe" || fail "$1: the package did not build"
}

places_of() {  # NAME INSTALL-FOLDER
  printf '%s\n' "$(host_path "$2")" "$programs/$1" "HKCU\\Software\\$1" "$uninstall_key\\$1"
}
# Types the folder on the destination page, answers each message box with
# Yes (go on), printing it, and finishes.
install_into() {  # DIR NAME FOLDER MESSAGE-COUNT
  local steps=(launch "$(winpath "$1/setup.exe")" "" wait-window "$2 Setup" "#32770" 30
    select-page type 1018 "$3" select-frame click 1011)
  for _ in $(seq 1 "$4"); do steps+=(wait-message-box 30 print-message-box press 6); done
  driver "${steps[@]}" wait-window "$2 Setup" "#32770" 10 wait-text 1012 "&Finish" 60 click 1012 wait-exit 0 60 > "$1/messages.txt" ||
    fail "$2: the installation did not go as expected: $(cat "$1/messages.txt")"
}

# The registered uninstaller, its question and its success message.
remove_installation() {  # NAME
  local command
  command=$(run_wine reg query "$uninstall_key\\$1" /v UninstallString /reg:32 | tr -d '\r' | sed -n 's/.*REG_SZ *"\(.*\)"$/\1/p')
  local caption="$1 Uninstall"
  driver launch "$command" "" wait-message-box 30 press 6 wait-exit 0 30 \
    follow-window "$caption" "#32770" 30 wait-message-box 60 \
    expect-message-box "$caption" "$1 have been succesfully removed from your computer." none press 1 ||
    fail "$1: the removal did not go as expected"
}

# Waits up to 20 seconds for the folder to go.
wait_until_gone() {
  for _ in $(seq 1 40); do [ -e "$1" ] || return 0; sleep 0.5; done
  fail "still there after the removal: $1"
}

# The installed names under the folder, one a line, sorted.
installed_names() { (cd "$1" && find . -mindepth 1 -printf '%P\n' | LC_ALL=C sort); }

# Spaces, commas and an ampersand: every record keeps the whole folder, the
# removal's library call, which the log could only hold cut, is left out.
comma_folder() {
  local name="Carrow Comma Paths" dir="$work/comma"
  local folder='C:\Program Files (x86)\A, B & C\Sub Folder' host
  host=$(host_path "$folder")
  mkdir -p "$dir/payload"
  printf 'read me\n' > "$dir/payload/readme.txt"
  cp "$unit/marker_program.exe" "$unit/sibling_component.dll" "$unit/sibling_library.dll" "$dir/payload/"
  mapfile -t places < <(places_of "$name" 'C:\Program Files (x86)\A, B & C')
  clear_places "${places[@]}"
  trap 'clear_places "${places[@]}"' EXIT
  prefix_state "$dir/before.txt" "${places[@]}"
  build_package "$name" "$dir"
  install_into "$dir" "$name" "$folder" 0

  printf '%s\n' "Read me.lnk" marker_program.exe readme.txt settings.ini sibling_component.dll \
    sibling_library.dll uninstall.exe uninstall.log > "$dir/expected.txt"
  installed_names "$host" | diff -u "$dir/expected.txt" - >&2 || fail "comma: other files were installed"
  [ -f "$programs/$name/Read me.lnk" ] || fail "comma: no program group shortcut"
  [ "$(ls "$(host_path 'C:\Program Files (x86)')" | grep -c '^A')" = 1 ] || fail "comma: something was made at a cut path"
  run_wine reg query "HKCU\\Software\\$name" /v Folder | tr -d '\r' | grep -qF "REG_SZ    $folder" ||
    fail "comma: the registry value does not hold the whole folder"
  tr -d '\r' < "$host/settings.ini" | grep -qxF "Folder=$folder" || fail "comma: the INI entry does not hold the whole folder"
  [ "$(cat "$dir/markers/launched.txt")" = "ran 5" ] || fail "comma: the program in the folder was not launched"
  tr -d '\r' < "$host/uninstall.log" | grep -q '^f,' && fail "comma: a removal call with a cut path was logged"
  tr -d '\r' < "$host/uninstall.log" | grep -q '^d,' || fail "comma: the removal launch was not logged"

  remove_installation "$name"
  wait_until_gone "$host"
  [ -f "$dir/markers/removed.txt" ] || fail "comma: the removal launch did not run"
  prefix_state "$dir/after.txt" "${places[@]}"
  expect_same_state "$dir/before.txt" "$dir/after.txt"
  trap - EXIT
  echo "long paths: a folder with spaces, commas and an ampersand installed whole and removed"
}

# A name of the given length, made of the letter.
name_of() { printf "%${2}s" '' | tr ' ' "$1"; }

# A folder of 230 characters: files whose whole paths are 258 to 262
# characters long, and a folder of 262. The platform takes paths up to 260
# characters here; each longer one is refused with its whole path named, and
# nothing is made at a path cut to the limit.
deep_folder() {
  local name="Carrow Deep Paths" dir="$work/deep"
  local folder; folder="C:\\CarrowDeep\\$(name_of p 216)"
  local host; host=$(host_path "$folder")
  mkdir -p "$dir/payload"
  local length file names=()
  for length in 258 259 260 261 262; do
    file="$(name_of n $((length - ${#folder} - 5))).txt"
    printf '%s\n' "$length" > "$dir/payload/$file"
    names+=("$file")
  done
  mkdir -p "$dir/payload/$(name_of d $((262 - ${#folder} - 1)))"
  printf 'deep\n' > "$dir/payload/$(name_of d $((262 - ${#folder} - 1)))/x.txt"
  printf 'read me\n' > "$dir/payload/readme.txt"
  cp "$unit/marker_program.exe" "$unit/sibling_component.dll" "$unit/sibling_library.dll" "$dir/payload/"
  mapfile -t places < <(places_of "$name" 'C:\CarrowDeep')
  clear_places "${places[@]}"
  trap 'clear_places "${places[@]}"' EXIT
  prefix_state "$dir/before.txt" "${places[@]}"
  build_package "$name" "$dir"
  install_into "$dir" "$name" "$folder" 4

  local deep="$folder\\$(name_of d $((262 - ${#folder} - 1)))"
  { printf '%s\n' "text: Error creating a directory '$deep'. \\nFile name is too long.\\nContinue?"
    for file in "$deep\\x.txt" "$folder\\${names[3]}" "$folder\\${names[4]}"; do
      printf '%s\n' "text: Error creating a file '$file'  \\nfor write access. File name is too long.\\nContinue?"
    done; } > "$dir/expected-messages.txt"
  grep '^text: ' "$dir/messages.txt" | tr -d '\r' | diff -u "$dir/expected-messages.txt" - >&2 ||
    fail "deep: the refusals differ"
  printf '%s\n' "${names[@]:0:3}" "Read me.lnk" marker_program.exe readme.txt settings.ini \
    sibling_component.dll sibling_library.dll uninstall.exe uninstall.log | LC_ALL=C sort > "$dir/expected.txt"
  installed_names "$host" | diff -u "$dir/expected.txt" - >&2 || fail "deep: other files were installed"
  [ "$(ls "$(host_path 'C:\CarrowDeep')")" = "$(name_of p 216)" ] || fail "deep: something was made at a cut path"
  for file in "${names[@]:0:3}"; do
    tr -d '\r' < "$host/uninstall.log" | grep -qxF "b,$folder\\$file" || fail "deep: the log misses $file"
  done

  remove_installation "$name"
  wait_until_gone "$host"
  prefix_state "$dir/after.txt" "${places[@]}"
  expect_same_state "$dir/before.txt" "$dir/after.txt"
  trap - EXIT
  echo "long paths: files of 258 to 260 characters installed and removed, longer paths refused by name"
}

comma_folder
deep_folder
