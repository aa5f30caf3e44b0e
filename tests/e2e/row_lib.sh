# Helpers for the rows of row_table.sh; sourced. A row runs in its own
# subshell with $row, its work folder, as the current folder; fail ends the
# row. Places are host paths or registry keys (HKCU\..., read in the 32-bit
# view), as for prefix_state.
program_files="$prefix/drive_c/Program Files (x86)"
uninstall_root='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
row_limit=30  # seconds for each wait of a row

# Records the places as they are now; after the row, expect_kept (run by the
# table) fails when any of them changed.
keep() {  # PLACE...
  printf '%s\n' "$@" >>"$row/kept.places"
  prefix_state "$row/kept.now" "$@"
  cat "$row/kept.now" >>"$row/kept.before"
}

expect_kept() {
  [ -f "$row/kept.places" ] || return 0
  local places=()
  mapfile -t places <"$row/kept.places"
  prefix_state "$row/kept.after" "${places[@]}"
  expect_same_state "$row/kept.before" "$row/kept.after"
}

# Fails when any of the places exists.
expect_gone() {  # PLACE...
  local place
  for place in "$@"; do
    case "$place" in
      HK*) ! run_wine reg query "$place" /reg:32 >/dev/null 2>&1 || fail "$place is still there" ;;
      *) [ ! -e "$place" ] && [ ! -L "$place" ] || fail "$place is still there" ;;
    esac
  done
}

# Fails unless the registry value exists with the data shown by reg query.
expect_value() {  # KEY NAME DATA
  local shown
  shown=$(run_wine reg query "$1" /v "$2" /reg:32 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_[A-Z_]* *//p')
  [ "$shown" = "$3" ] || fail "$1 $2 is \"$shown\", not \"$3\""
}

expect_no_value() {  # KEY NAME
  ! run_wine reg query "$1" /v "$2" /reg:32 >/dev/null 2>&1 || fail "$1 $2 is still there"
}

set_value() {  # KEY NAME DATA
  run_wine reg add "$1" /v "$2" /d "$3" /f /reg:32 >/dev/null || fail "could not set $1 $2"
}

# Builds $row/setup.exe with carrow-build from the project text on standard
# input (payload folders are made by the row beside it).
build_row_package() {
  cat >"$row/project.toml"
  [ "$(id -u)" -eq 0 ] && chown -R "$test_user" "$row"
  "$CARROW_BUILD/builder/carrow-build" -q build "$row/project.toml" --stub "$stub" -o "$row/setup.exe" ||
    fail "the row's package did not build"
}

# Builds $row/setup.exe of PRODUCT, installed into <ProgramFiles>\FOLDER_NAME
# (the product's name when none is given)
# from the row's folder payload (one file in it when the row made none),
# with the installing and finish pages; further sections of the project
# come on standard input.
build_product_package() {  # PRODUCT [FOLDER_NAME]
  [ -d payload ] || { mkdir payload && echo ours >payload/readme.txt; }
  build_row_package <<TOML
[product]
name = "$1"
install-folder = "<ProgramFiles>\\\\${2:-$1}"
uninstaller = "uninstall.exe"
[wizard]
pages = ["installing", "finish"]
[[files]]
source = "payload"
$(cat)
TOML
}

# Runs a package whose wizard shows the installing and finish pages through
# to Finish; extra steps run on the finish page before Finish is clicked.
# The page is taken once the frame's button reads Finish: taken earlier, it
# could be the installing page, gone a moment later.
install_through() {  # SETUP PRODUCT [STEP...]
  local setup=$1 caption="$2 Setup"
  shift 2
  [ "$(id -u)" -eq 0 ] && chown -R "$test_user" "$row"
  driver launch "$(winpath "$setup")" "" wait-window "$caption" "#32770" $row_limit \
    wait-text 1012 "&Finish" $row_limit select-page expect-text 1001 "Setup complete" "$@" select-frame click 1012 \
    wait-exit 0 $row_limit ||
    fail "$caption did not run through to Finish"
}

# Starts the product's registered uninstaller, answers Yes to its question;
# the copy's window follows and the steps given run in it; its success
# message ends the run.
remove_registered() {  # PRODUCT [STEP...]
  local product=$1 command
  shift
  command=$(registered_uninstaller "$product" | tr -d '"')
  [ -n "$command" ] || fail "$product: no uninstall registration"
  driver launch "$command" "" wait-message-box $row_limit expect-message-box "$product Uninstall" \
    "Are you sure you want to completely remove $product?" question press 6 wait-exit 0 $row_limit \
    follow-window "$product Uninstall" "#32770" $row_limit "$@" \
    follow-window "$product Uninstall" "#32770" $row_limit wait-message-box 60 \
    expect-message-box "$product Uninstall" "$product have been succesfully removed from your computer." none \
    press 1 || fail "$product: the removal did not run as expected"
  wait_self_removal "$command"
}

# The uninstaller's copy deletes the uninstaller through its batch file a
# moment after its window closed.
wait_self_removal() {  # WINDOWS_PATH_OF_UNINSTALLER
  local uninstaller
  uninstaller=$(host_of "$1")
  eventually "[ ! -e \"$uninstaller\" ]" 20 || fail "the uninstaller $1 stayed"
}

# The host path of a Windows path on drive C or Z.
host_of() {
  case "$1" in
    [Zz]:*) local path=${1#?:}; printf '%s' "${path//\\//}" ;;
    *) host_path "$1" ;;
  esac
}

# As remove_registered, for a removal that leaves a folder holding someone
# else's file: it ends in the leftover view, which Finish closes.
remove_registered_to_leftovers() {  # PRODUCT
  local product=$1 command
  command=$(registered_uninstaller "$product" | tr -d '"')
  [ -n "$command" ] || fail "$product: no uninstall registration"
  driver launch "$command" "" wait-message-box $row_limit press 6 wait-exit 0 $row_limit \
    follow-window "$product Uninstall" "#32770" $row_limit wait-text 1012 "Finish" 60 click 1012 ||
    fail "$product: the removal did not end in the leftover view"
  wait_self_removal "$command"
}
