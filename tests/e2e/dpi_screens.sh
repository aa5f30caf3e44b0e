#!/usr/bin/env bash
# The wizard and the leftover view on screens of 96, 144 and 192 dots per
# inch, in both layouts: the standard wizard from the language page to the
# finish page (the licence page in English, the folder page in German, the
# installing page held in the middle of the installation) and the
# background window, the compact wizard's licence, folder, installing and
# finish pages, and each layout's leftover view, photographed at each. The
# painted bands must grow with the dots per inch as the dialogs do. Wine
# takes the dots per inch from the user's LogPixels value when a program
# starts; the scenario sets it for itself and puts the old value back.
source "$(dirname "$0")/lib.sh"
work=$(e2e_workdir dpi_screens)
shots=$(screenshot_dir)
builder="$CARROW_BUILD/builder/carrow-build"
holder="$CARROW_CROSS/tools/driver/driver-target.exe"
desktop_key='HKCU\Control Panel\Desktop'
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
product="Carrow Dpi"
caption="$product Setup" german_caption="Installation von $product"
# The look's band colours, told apart from everything else on the pages,
# in web order and as the install log holds them (blue, green, red).
header_colour=E8F0FF band_colour=F0F0E0 logged_header=0xFFF0E8 logged_band=0xE0F0F0
# The bands' heights at 96 dots per inch, standard and compact.
declare -A header_heights=([standard]=56 [compact]=34) band_heights=([standard]=48 [compact]=33)

saved_dpi=$({ run_wine reg query "$desktop_key" /v LogPixels 2>/dev/null || true; } | tr -d '\r' |
  sed -n 's/.*REG_DWORD *//p')
restore_dpi() {
  if [ -n "$saved_dpi" ]; then
    run_wine reg add "$desktop_key" /v LogPixels /t REG_DWORD /d "$((saved_dpi))" /f >/dev/null 2>&1
  else
    run_wine reg delete "$desktop_key" /v LogPixels /f >/dev/null 2>&1 || true
  fi
  run_wine reg delete "$uninstall_key\\$product" /f /reg:32 >/dev/null 2>&1 || true
}
trap restore_dpi EXIT

# The standard package walks every page, English first; the compact one
# the pages with the most in them, in German.
build_package() {  # LAYOUT
  local dir="$work/$1" compact=false languages='"english", "german"'
  local pages='"language", "welcome", "license", "folder", "shortcuts", "ready", "installing", "finish"'
  [ "$1" = compact ] && compact=true languages='"german"' pages='"license", "folder", "installing", "finish"'
  mkdir -p "$dir/payload"
  echo "ours" > "$dir/payload/readme.txt"
  printf '{\\rtf1\\ansi {\\b Licence} of %s.}\n' "$product" > "$dir/license.rtf"
  local target; target=$(winpath "$work/Installed")
  cat > "$dir/project.toml" <<TOML
[product]
name = "$product"
install-folder = "${target//\\/\\\\}"
program-group = "$product"
uninstaller = "uninstall.exe"
compact-layout = $compact

[wizard]
license = "license.rtf"
languages = [$languages]
pages = [$pages]

[look]
page-colour = "window"
header-band-colour = "#$header_colour"
button-band-colour = "#$band_colour"

[look.background]
from = "#004080"
to = "#000000"

[[look.background.texts]]
text = "$product"
x = 20
y = 16
size = 24
colour = "#FFFFFF"
shadow = 2

[[launches]]
program = "$(winpath "$holder" | sed 's/\\/\\\\/g')"
file = "window 0"
when = "after-install"

[[files]]
source = "payload"
TOML
  [ "$(id -u)" -eq 0 ] && chown -R "$test_user" "$work"
  "$builder" -q build "$dir/project.toml" --stub "$stub" -o "$dir/setup.exe" || fail "$1: the package did not build"
}

# An installation, its log written here in the builder's faces, with a file
# of the user's that the removal leaves, so that its uninstall window turns
# into the leftover view.
leftover_log() {  # LAYOUT
  local folder="$work/leftover" win compact=0
  [ "$1" = compact ] && compact=1
  win=$(winpath "$folder")
  rm -rf "$folder"
  mkdir -p "$folder/data"
  echo "mine" > "$folder/data/user.txt"
  cp "$stub" "$folder/uninstall.exe"
  printf '%s\n' "=== Carrowsetup log file ===" "$product" "$product" \
    "$compact,0x800000,$logged_header,0x2000000,$logged_band,Tahoma,0,Tahoma,0" \
    "a,$win" "a,$win\\data" "b,$win\\uninstall.exe" "b,$win\\uninstall.log" > "$folder/uninstall.log"
  [ "$(id -u)" -eq 0 ] && chown -R "$test_user" "$folder"
}

shot() { printf '%s\n' select-frame screenshot "$(winpath "$shots/dpi-$dpi-$layout-$1.png")"; }

# The installing page, held by the launched program until it is taken,
# then the finish page and Finish.
installing_steps() {
  # The holder's window settles before the page is brought over it.
  printf '%s\n' follow-window "Driver Target" "*" 60 follow-window "$german_caption" "#32770" 10 sleep 500
  shot installing
  printf '%s\n' follow-window "Driver Target" "*" 10 click 105 follow-window "$german_caption" "#32770" 10 \
    wait-text 1012 "&Fertig stellen" 60
  shot finish; printf '%s\n' click 1012 wait-exit 0 60
}

standard_steps() {
  printf '%s\n' launch "$(winpath "$work/standard/setup.exe")" "" wait-window "$caption" "#32770" 30
  shot language; printf '%s\n' click 1011
  shot welcome; printf '%s\n' click 1011
  shot license; printf '%s\n' click 1010 click 1010
  printf '%s\n' select-page choose 1021 German select-frame click 1011 click 1011 click 1011
  printf '%s\n' select-page expect-text 1013 "&Durchsuchen..."
  shot folder; printf '%s\n' click 1011
  shot shortcuts; printf '%s\n' click 1011
  shot ready
  printf '%s\n' wait-window "Installation von $product" CarrowsetupBGWindow 10 sleep 300 \
    screenshot "$(winpath "$shots/dpi-$dpi-background.png")" wait-window "$german_caption" "#32770" 10 click 1011
  installing_steps
}

compact_steps() {
  printf '%s\n' launch "$(winpath "$work/compact/setup.exe")" "" wait-window "$german_caption" "#32770" 30
  shot license; printf '%s\n' click 1011
  printf '%s\n' select-page expect-text 1013 "&Durchsuchen..."
  shot folder; printf '%s\n' click 1011
  installing_steps
}

# A band's height in pixels at this dots per inch: its height at 96 grown
# in proportion, less the etched line where it lies on the band's edge.
expect_height() {  # MEASURED HEIGHT-AT-96 WHAT
  local want=$(($2 * dpi / 96))
  [ "$1" -ge $((want - 2)) ] && [ "$1" -le "$want" ] || fail "$dpi dpi: $3 is $1 pixels high, not $want"
}

# The header band of a picture and, for a window whose bottom band no page
# covers, the button band too.
expect_header() {  # PICTURE [BUTTON-BAND-HEIGHT-AT-96]
  local header band
  read -r header band < <(python3 "$(dirname "$0")/dpi/band_heights.py" "$1" "$header_colour" "$band_colour")
  expect_height "$header" "${header_heights[$layout]}" "the header band of $(basename "$1")"
  [ -z "${2:-}" ] || expect_height "$band" "$2" "the button band of $(basename "$1")"
}

build_package standard
build_package compact
for dpi in 96 144 192; do
  run_wine reg add "$desktop_key" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  for layout in standard compact; do
    mapfile -t steps < <("${layout}_steps")
    driver "${steps[@]}" || fail "$dpi dpi, $layout: the wizard did not go as expected"
    expect_header "$shots/dpi-$dpi-$layout-license.png"
    run_wine reg delete "$uninstall_key\\$product" /f /reg:32 >/dev/null 2>&1 || true
    leftover_log "$layout"
    driver launch "$(winpath "$work/leftover/uninstall.exe")" "" wait-message-box 30 press 6 wait-exit 0 30 \
      follow-window "$product Uninstall" "#32770" 30 wait-text 1012 "Finish" 30 sleep 500 \
      screenshot "$(winpath "$shots/dpi-$dpi-$layout-leftover.png")" click 1012 ||
      fail "$dpi dpi, $layout: the leftover view did not show"
    expect_header "$shots/dpi-$dpi-$layout-leftover.png" "${band_heights[$layout]}"
  done
  echo "$dpi dpi: the pages, the background and the leftover view photographed in both layouts, the bands in scale"
done
