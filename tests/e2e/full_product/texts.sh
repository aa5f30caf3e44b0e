# The texts the full product's wizard shows, by language; sourced.
#   text KEY    prints the text of $language for $name in $layout
# @TITLE@ and @NAME@ stand for the product's title and name; a key with the
# layout's name after it ("welcome_title_compact") wins in that layout.
declare -A english_texts=(
  [caption]="@TITLE@ Setup" [back]="< &Back" [next]="&Next >" [cancel]="Cancel"
  [accept]="I &accept" [decline]="I &decline" [install]="&Install" [finish]="&Finish"
  [language_title]="Select language" [language_item]="English"
  [welcome_title]="Welcome to @NAME@ setup program"
  [welcome_text]="This test installs the Full edition of @TITLE@."
  [license_title]="License agreement" [readme_title]="Readme information"
  [folder_title]="Select destination folder" [shortcuts_title]="Select Start Menu folder"
  [group_box]="Create the program &group" [desktop_box]="Create shortcuts on the &Desktop"
  [quick_launch_box]="Create shortcuts on the &Quick Launch panel"
  [ready_title]="Ready to install" [installing_title]="Installing"
  [installing_text]="Please wait while Setup installs @NAME@ on your computer."
  [finish_title]="Setup complete" [run_item]="Run @NAME@" [readme_item]="Show the readme file"
)
declare -A german_texts=(
  [caption]="Installation von @TITLE@" [back]="< &Zurück" [next]="&Weiter >" [cancel]="Abbrechen"
  [accept]="&Annehmen" [decline]="A&blehnen" [install]="&Installieren" [finish]="&Fertig stellen"
  [language_title]="Sprache wählen" [language_item]="German"
  [welcome_title]="Willkommen bei der Installation von @NAME@"
  [welcome_text]="Dieser Test installiert die Ausgabe Full von @TITLE@."
  [license_title]="Lizenzvertrag" [readme_title]="Informationen"
  [folder_title]="Zielordner wählen" [shortcuts_title]="Startmenü-Ordner wählen"
  [group_box]="Programm&gruppe anlegen" [desktop_box]="Verknüpfungen auf dem &Desktop anlegen"
  [quick_launch_box]="Verknüpfungen in der &Schnellstartleiste anlegen"
  [ready_title]="Bereit zur Installation" [installing_title]="Installation"
  [installing_text]="Bitte warten Sie, während @NAME@ installiert wird."
  [finish_title]="Installation abgeschlossen" [run_item]="@NAME@ starten"
  [readme_item]="Informationsdatei anzeigen"
)

text() {  # KEY
  local -n table="${language}_texts"
  local value=${table[$1_$layout]:-${table[$1]:?no text $1}}
  value=${value//@TITLE@/"$name 1.0"}
  printf '%s' "${value//@NAME@/"$name"}"
}
