# Sourced by hostile_input.sh: install logs that were edited or written by
# someone else, beside a bare stub as their uninstaller.
log_signature="=== Carrowsetup log file ==="
log_look="0,0x800000,0x2000000,0x2000000,0x1000000,MS Sans Serif,0,MS Sans Serif,0"

# An installed product in $work/$1 with the uninstaller and a log of the
# lines given on standard input (its four header lines first).
install_logged() {
  local folder="$work/$1"
  mkdir -p "$folder"
  cp "$stub" "$folder/uninstall.exe"  # without an archive the stub is an uninstaller
  cat >"$folder/uninstall.log"
  [ "$(id -u)" -eq 0 ] && chown -R "$test_user" "$folder"
}

header_lines() { printf '%s\n' "$log_signature" "Hostile Product" "$product" "$log_look"; }

# A log whose lines end in CR LF or in CR alone has no signature line as the
# installer writes it: the uninstaller ends without a word and removes nothing.
for ends in crlf cr; do
  body=$(winpath "$work/log-$ends")
  { header_lines; echo "b,$body\\readme.txt"; } | if [ $ends = crlf ]; then sed 's/$/\r/'; else tr '\n' '\r'; fi |
    install_logged "log-$ends"
  echo kept >"$work/log-$ends/readme.txt"
  driver launch "$(winpath "$work/log-$ends/uninstall.exe")" "" wait-exit 0 $limit >/dev/null ||
    { echo "FAIL log-$ends: did not end quietly"; failures=$((failures + 1)); continue; }
  [ -f "$work/log-$ends/readme.txt" ] || { echo "FAIL log-$ends: a file was removed"; failures=$((failures + 1)); }
  echo "ok log-$ends: quiet, nothing removed"
done

# A body with a line past 64 KB, lines of unknown kinds, an empty line and a
# file outside the installation folder. The uninstaller removes what its log
# lists: whoever can write the log can as well replace the uninstaller beside
# it, so the outside file goes too; the long path is simply not found.
body=$(winpath "$work/log-hostile")
mkdir -p "$work/outside"
echo victim >"$work/outside/listed.txt"
long_name=$(head -c 70000 /dev/zero | tr '\0' 'y')
{
  header_lines
  printf '%s\n' "a,$body" "b,$body\\readme.txt" "b,$(winpath "$work/outside")\\listed.txt" "z,an unknown kind" q "" \
    "b,$body\\$long_name" "b,$body\\uninstall.exe" "b,$body\\uninstall.log"
} | install_logged log-hostile
echo read >"$work/log-hostile/readme.txt"
[ "$(id -u)" -eq 0 ] && chown -R "$test_user" "$work/outside" "$work/log-hostile"
started=$SECONDS
if driver launch "$(winpath "$work/log-hostile/uninstall.exe")" "" wait-message-box $limit \
  expect-message-box "$product Uninstall" "Are you sure you want to completely remove Hostile Product?" question \
  press 6 wait-exit 0 $limit follow-window "$product Uninstall" "#32770" $limit wait-message-box 30 \
  expect-message-box "$product Uninstall" "Hostile Product have been succesfully removed from your computer." none \
  press 1 >/dev/null; then
  for _ in $(seq 40); do [ -e "$work/log-hostile" ] || break; sleep 0.5; done
  if [ -e "$work/log-hostile" ] || [ -e "$work/outside/listed.txt" ]; then
    echo "FAIL log-hostile: left $(ls -R "$work/log-hostile" "$work/outside" 2>/dev/null | head -5)"
    failures=$((failures + 1))
  else
    echo "ok log-hostile: removed as listed, unknown and long lines passed over ($((SECONDS - started)) s)"
  fi
else
  echo "FAIL log-hostile: the removal did not run as expected"
  failures=$((failures + 1))
fi
