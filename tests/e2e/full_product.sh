#!/usr/bin/env bash
# A whole product with every kind of record (three file groups, folders,
# shortcuts of each kind, registry values of every type, INI entries, a file
# type, launches and library calls at every point), in German and English
# with the language chosen from the user's own: installed through every page
# of the wizard in each layout, each effect checked on the prefix and in the
# install log line by line, then removed through the registered uninstaller,
# after which the product's places in the prefix are as they were before.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/prefix_state.sh"
source "$(dirname "$0")/full_product/texts.sh"
work=$(e2e_workdir full_product)
shots=$(screenshot_dir)
project="$(dirname "$0")/full_product"
builder="$CARROW_BUILD/builder/carrow-build"
profile="$prefix/drive_c/users/$test_user"
programs="$profile/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
quick_launch="$profile/AppData/Roaming/Microsoft/Internet Explorer/Quick Launch"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
marker_program="$CARROW_CROSS/tests/unit/marker_program.exe"
holder="$CARROW_CROSS/tools/driver/driver-target.exe"
file_time='2021-03-04 05:06:08'

# Everything of the product's in the prefix.
product_places() {  # NAME EXTENSION
  printf '%s\n' "$(host_path "C:\\Program Files (x86)\\$1")" "$programs/$1" "$profile/Desktop/$1.lnk" \
    "$quick_launch/$1.lnk" "HKLM\\Software\\$1" "HKCU\\Software\\$1" "HKCR\\.$2" "HKCR\\CarrowFull.$2" \
    "$uninstall_key\\$1"
}

# Writes SOURCE to TARGET with each @KEY@ replaced by its value; with
# doubling 1 the value's backslashes are doubled, as TOML strings write them.
fill_template() {  # SOURCE TARGET DOUBLING KEY VALUE...
  python3 - "$@" <<'PY'
import sys
source, target, doubling, pairs = sys.argv[1], sys.argv[2], sys.argv[3] == "1", sys.argv[4:]
text = open(source, encoding="utf-8").read()
for key, value in zip(pairs[::2], pairs[1::2]):
    text = text.replace("@" + key + "@", value.replace("\\", "\\\\") if doubling else value)
open(target, "w", encoding="utf-8").write(text)
PY
}

# The project of one layout, its sources with known times and a read-only file.
build_project() {  # DIR NAME COMPACT EXTENSION
  local dir=$1 win; win=$(winpath "$1/markers")
  cp -r "$project" "$dir/project"
  mkdir -p "$dir/project/tools" "$dir/markers"
  cp "$marker_program" "$CARROW_CROSS/tests/unit/sibling_component.dll" \
    "$CARROW_CROSS/tests/unit/sibling_library.dll" "$dir/project/tools/"
  fill_template "$project/project.toml" "$dir/project/project.toml" 1 NAME "$2" COMPACT "$3" EXT "$4" MARKERS "$win" \
    MARKER "$(winpath "$marker_program")" HOLDER "$(winpath "$holder")"
  find "$dir/project/payload" "$dir/project/tools" -type f -exec touch -d "$file_time" {} +
  chmod a-w "$dir/project/payload/docs/locked.txt"
  [ "$(id -u)" -eq 0 ] && chown -R "$test_user" "$dir"
  "$builder" -q build "$dir/project/project.toml" --stub "$stub" -o "$dir/setup.exe" ||
    fail "$2: the project did not build"
}

# A step that checks a control's text. The driver reads its arguments in the
# user's code page, which under the German locale here is plain ASCII, so a
# text beyond ASCII is printed instead and compared after the run.
text_step() {  # CONTROL-ID TEXT
  if [ -z "$(printf '%s' "$2" | LC_ALL=C tr -d ' -~')" ]; then
    printf '%s\n' expect-text "$1" "$2"
  else
    printf '%s\n' "$2" >> "$printed_texts"
    printf '%s\n' print-text "$1"
  fi
}
# Steps that read pairs of control id and text on the page, then the frame's
# caption and Back, Next and Cancel labels.
page_texts() {
  printf '%s\n' select-page
  while [ $# -gt 0 ]; do text_step "$1" "$2"; shift 2; done
  printf '%s\n' select-frame
}
frame_texts() {  # [NEXT-LABEL [CANCEL-LABEL]]
  text_step 0 "$(text caption)"; text_step 1010 "$(text back)"
  text_step 1011 "${1:-$(text next)}"; text_step 1012 "${2:-$(text cancel)}"
}
shot() { printf '%s\n' screenshot "$(winpath "$shots/full-product-$layout-$1.png")"; }

# Every page of the wizard, read back in the chosen language and
# photographed; the installing page is held by a launched program until it
# has been looked at, and the finish items are left unticked.
wizard_steps() {  # SETUP INSTALL-FOLDER
  printf '%s\n' launch "$(winpath "$1")" "" wait-window "$(text caption)" "#32770" 60
  page_texts 1001 "$(text language_title)" 1021 "$(text language_item)"; frame_texts; shot language
  printf '%s\n' click 1011
  page_texts 1001 "$(text welcome_title)" 1002 "$(text welcome_text)"; frame_texts; shot welcome
  printf '%s\n' click 1011
  page_texts 1001 "$(text license_title)" 1017 "Licence of Carrow Full."; frame_texts "$(text accept)" "$(text decline)"
  shot license
  printf '%s\n' click 1011
  page_texts 1001 "$(text readme_title)" 1017 "Readme of Carrow Full."; frame_texts; shot readme
  printf '%s\n' click 1011
  page_texts 1001 "$(text folder_title)" 1018 "$2"; frame_texts; shot folder
  printf '%s\n' click 1011
  # The compact page offers the group name in a combo box.
  local group_control=1018; [ "$layout" = compact ] && group_control=1021
  page_texts 1001 "$(text shortcuts_title)" "$group_control" "$name" 1003 "$(text group_box)" \
    1004 "$(text desktop_box)" 1005 "$(text quick_launch_box)"
  frame_texts; shot shortcuts
  printf '%s\n' click 1011
  page_texts 1001 "$(text ready_title)"; frame_texts "$(text install)"; shot ready
  printf '%s\n' click 1011 follow-window "Driver Target" "*" 60 follow-window "$(text caption)" "#32770" 10
  page_texts 1001 "$(text installing_title)" 1002 "$(text installing_text)"; shot installing
  printf '%s\n' follow-window "Driver Target" "*" 10 click 105 follow-window "$(text caption)" "#32770" 10
  printf '%s\n' wait-text 1012 "$(text finish)" 60
  page_texts 1001 "$(text finish_title)" 1004 "$(text run_item)" 1005 "$(text readme_item)"
  printf '%s\n' select-page click 1004 click 1005 select-frame
  shot finish
  printf '%s\n' click 1012 wait-exit 0 60
}

# Runs a command with the user's language set to the named one.
in_language() {  # LANGUAGE COMMAND...
  local locale=en_US.UTF-8
  [ "$1" = german ] && locale=de_DE.UTF-8
  shift
  if [ "$(id -u)" -eq 0 ]; then CARROW_WINE_ENV="LC_ALL=$locale" "$@"; else LC_ALL=$locale "$@"; fi
}

source "$(dirname "$0")/full_product/checks.sh"

run_layout() {  # LAYOUT COMPACT LANGUAGE
  layout=$1 language=$3 compact_flag=0
  [ "$2" = true ] && compact_flag=1
  name="Carrow Full ${layout^}"
  local dir="$work/$layout" extension="carrowfull$layout" steps=()
  local install_win="C:\\Program Files (x86)\\$name"
  mkdir -p "$dir"
  # A system of its age has the Quick Launch folder; without it those
  # shortcuts would go to the temporary folder.
  mkdir -p "$quick_launch"
  [ "$(id -u)" -eq 0 ] && chown "$test_user" "$quick_launch"
  mapfile -t places < <(product_places "$name" "$extension")
  clear_places "${places[@]}"
  trap 'clear_places "${places[@]}"' EXIT
  prefix_state "$dir/before.txt" "${places[@]}"
  build_project "$dir" "$name" "$2" "$extension"

  printed_texts="$dir/printed-expected.txt"
  : > "$printed_texts"
  mapfile -t steps < <(wizard_steps "$dir/setup.exe" "$install_win")
  in_language "$language" driver "${steps[@]}" > "$dir/printed.txt" || fail "$layout: the wizard did not go as expected"
  iconv -f CP1252 -t UTF-8 "$dir/printed.txt" | tr -d '\r' | diff -u "$printed_texts" - >&2 ||
    fail "$layout: the wizard's texts differ"
  check_installation "$dir" "$install_win" "$extension"
  remove_product "$dir" "$install_win"
  prefix_state "$dir/after.txt" "${places[@]}"
  expect_same_state "$dir/before.txt" "$dir/after.txt"
  [ -d "$quick_launch" ] && [ -d "$programs" ] || fail "$layout: the removal took a folder of the system's"
  trap - EXIT
  echo "full product ($layout, $language): installed, checked and removed without a trace"
}

run_layout standard false english
run_layout compact true german
