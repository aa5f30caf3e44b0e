# A stable text picture of the parts of the Wine prefix a scenario touches,
# so that two pictures compare with diff. Sourced after lib.sh.
#   prefix_state OUT_FILE [REGISTRY_KEY | HOST_PATH]...
# A registry key starts with its root (HKLM\..., HKCU\..., HKCR\...) and is read
# in the 32-bit view the setup program writes to; anything else is a folder
# or file on the host. Files carry size, write time and content hash; folders
# only their names, since a folder's own time moves whenever an entry comes
# and goes.

# Removes what an earlier run that failed half-way left at the places.
clear_places() {  # REGISTRY_KEY | HOST_PATH...
  local place
  for place in "$@"; do
    case "$place" in
      HK*) run_wine reg delete "$place" /f /reg:32 >/dev/null 2>&1 || true ;;
      *) rm -rf "$place" ;;
    esac
  done
}

# The listing of one folder tree (or file), one sorted line an entry.
folder_state() {  # PATH
  [ -e "$1" ] || { echo "$1: absent"; return; }
  echo "$1:"
  local folder=$1 start=.
  [ -d "$1" ] || { folder=$(dirname "$1"); start=$(basename "$1"); }
  (cd "$folder" && find "$start" \( -type d -printf 'dir %p\n' \) -o \
     \( -type f -printf 'file %p %s %TY-%Tm-%Td %TH:%TM:%.2TS ' -exec sh -c 'sha256sum < "$1" | cut -c1-16' _ {} \; \) \
     -o -printf 'other %p %y\n') | LC_ALL=C sort
}

# One registry key and everything below it, each value line prefixed by its
# key, sorted. Long values that the export wraps over lines are joined first.
registry_state() {  # KEY
  local tmp; tmp=$(mktemp -d)
  [ "$(id -u)" -eq 0 ] && chown "$test_user" "$tmp"
  if ! run_wine reg export "$1" "$(winpath "$tmp/key.reg")" /y /reg:32 >/dev/null 2>&1; then
    echo "$1: absent"
  else
    echo "$1:"
    iconv -f UTF-16 -t UTF-8 "$tmp/key.reg" | tr -d '\r' | sed -e ':a' -e '/\\$/{N;s/\\\n *//;ba}' |
      awk 'NR > 1 && NF { if ($0 ~ /^\[/) key = $0; else print key " " $0 }
           /^\[/ { print key }' | LC_ALL=C sort
  fi
  rm -rf "$tmp"
}

prefix_state() {  # OUT_FILE ITEM...
  local out=$1 item
  shift
  for item in "$@"; do
    case "$item" in
      HK*\\*|HK*) registry_state "$item" ;;
      *) folder_state "$item" ;;
    esac
  done > "$out"
}

# Fails with the difference when two pictures differ.
expect_same_state() {  # BEFORE AFTER
  local difference
  difference=$(diff -u "$1" "$2") || fail "the prefix changed:
$difference"
}
