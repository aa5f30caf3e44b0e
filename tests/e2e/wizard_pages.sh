#!/usr/bin/env bash
# The wizard from its first page to its last, in both layouts: a package that
# carrow-build made with every page, walked with the driver. The language,
# welcome, license, readme and ready pages' captions, texts and button labels
# are read back as the script gave them and photographed (the folder,
# shortcuts, installing and finish pages have a scenario of their own,
# install_run), the language is switched to German and back on the way,
# Back returns a page, and the product's file is installed at the end.
source "$(dirname "$0")/lib.sh"
work=$(e2e_workdir wizard_pages)
shots=$(screenshot_dir)
builder="$CARROW_BUILD/builder/carrow-build"
title="Wizard Pages 1.0 Setup"

mkdir -p "$work/payload"
printf 'hello\n' > "$work/payload/hello.txt"
printf '{\\rtf1\\ansi {\\b Licence} terms of the test product.}' > "$work/license.rtf"
printf 'Readme of the test product.' > "$work/readme.txt"

# A TOML string of the Windows path of a host path.
toml_path() { local path; path=$(winpath "$1"); printf '"%s"' "${path//\\/\\\\}"; }

write_project() {  # LAYOUT COMPACT-FLAG EXTRA-TOML
  cat > "$work/$1.toml" <<EOF
[product]
name = "Wizard Pages"
title = "Wizard Pages 1.0"
install-folder = $(toml_path "$work/installed-$1")
compact-layout = $2
create-uninstaller = false

[wizard]
license = "license.rtf"
readme = "readme.txt"
languages = ["english", "german"]
automatic-language = false
pages = ["language", "welcome", "license", "readme", "folder", "shortcuts", "ready", "installing", "finish"]

[texts.english.pages.welcome]
2 = "This test installs %ProductTitle%."

[[files]]
source = "payload"
$3
EOF
  "$builder" -q build "$work/$1.toml" --stub "$stub" -o "$work/$1.exe" || fail "$1: the project did not build"
}

# Steps that read the page's controls (pairs of id and text) and come back
# to the frame.
page_texts() {
  local steps=(select-page)
  while [ $# -gt 0 ]; do steps+=(expect-text "$1" "$2"); shift 2; done
  printf '%s\n' "${steps[@]}" select-frame
}
# Steps that read the frame's caption and its Back, Next and Cancel labels.
frame_texts() {
  printf '%s\n' expect-text 0 "$1" expect-text 1010 "$2" expect-text 1011 "$3" expect-text 1012 "$4"
}
shot() { printf '%s\n' screenshot "$(winpath "$shots/wizard-$layout-$1.png")"; }

walk_wizard() {  # LAYOUT WELCOME-TITLE, then the welcome page's own label steps
  layout=$1
  local welcome_title=$2 steps=()
  shift 2
  mapfile -t steps < <(
    printf '%s\n' launch "$(winpath "$work/$layout.exe")" "" wait-window "$title" "#32770" 30
    frame_texts "$title" "< &Back" "&Next >" "Cancel"
    page_texts 1001 "Select language" 1002 "Please select Setup language from the list below." \
      1003 "Language:" 1021 "English"
    shot language
    printf '%s\n' select-page choose 1021 German select-frame
    frame_texts "Installation von Wizard Pages 1.0" "< &Zurück" "&Weiter >" "Abbrechen"
    page_texts 1003 "Sprache:" 1021 "German"
    shot language-german
    printf '%s\n' select-page choose 1021 English select-frame
    frame_texts "$title" "< &Back" "&Next >" "Cancel"
    printf '%s\n' click 1011
    page_texts 1001 "$welcome_title" 1002 "This test installs Wizard Pages 1.0." "$@" \
      1006 "Click Next to continue, or Cancel to exit Setup."
    frame_texts "$title" "< &Back" "&Next >" "Cancel"
    shot welcome
    printf '%s\n' click 1011
    page_texts 1001 "License agreement" 1002 "Please read the following license agreement." \
      1003 "Do you accept all the terms of the preceding license agreement?" \
      1017 "Licence terms of the test product."
    frame_texts "$title" "< &Back" "I &accept" "I &decline"
    shot license
    printf '%s\n' click 1011
    page_texts 1001 "Readme information" 1002 "Please read additional information for the product." \
      1017 "Readme of the test product."
    frame_texts "$title" "< &Back" "&Next >" "Cancel"
    shot readme
    printf '%s\n' click 1011
    page_texts 1001 "Select destination folder"
    printf '%s\n' click 1011
    page_texts 1001 "Select Start Menu folder"
    printf '%s\n' click 1011
    page_texts 1001 "Ready to install" \
      1002 "Setup is now ready to begin installing Wizard Pages on your computer." \
      1003 "Click Install to continue with installation, or click Back if you want to review or change any settings."
    frame_texts "$title" "< &Back" "&Install" "Cancel"
    shot ready
    printf '%s\n' click 1010
    page_texts 1001 "Select Start Menu folder"
    printf '%s\n' click 1011
    page_texts 1001 "Ready to install"
    printf '%s\n' click 1011 wait-text 1012 "&Finish" 60
    shot finish
    printf '%s\n' click 1012 wait-exit 0 60
  )
  driver "${steps[@]}" || fail "$layout: the wizard did not go as the script says"
  [ -f "$work/installed-$layout/hello.txt" ] || fail "$layout: the product's file was not installed"
}

# The standard layout over a background window, the compact one without.
write_project standard false $'[look.background]\nfrom = "#000080"\nto = "#000000"'
write_project compact true ""
walk_wizard standard "Welcome to Wizard Pages setup program" \
  1003 "It is strongly recommemded that you exit all Windows programs before running this Setup program."
# The compact title is its own text, shown as stored: the builder fills the
# product's name in.
walk_wizard compact "Welcome to Wizard Pages setup program"
echo "wizard pages: both layouts walked from the first page to the last"
