#!/usr/bin/env bash
# A launch entry for page 0 runs as soon as the real stub has read its script,
# with variables expanded when it runs; one for another page does not run yet.
source "$(dirname "$0")/lib.sh"
work=$(e2e_workdir start_launch)
cp "$CARROW_CROSS/tests/unit/marker_program.exe" "$work/"
program=$(winpath "$work/marker_program.exe")
make_package --out "$work/setup.exe" \
  --variable "%InstallPath%=$(winpath "$work")" \
  --variable "%Marker%=$(winpath "$work/started.txt")" \
  --record "13:$program,%Marker%,,0,1,0,0" \
  --record "13:$program,$(winpath "$work/later.txt"),,5,1,0,0"

driver launch "$(winpath "$work/setup.exe")" "" wait-exit 0 30 || fail "setup did not end"
[ -f "$work/started.txt" ] || fail "the start launch entry did not run"
grep -q '^ran' "$work/started.txt" || fail "the marker program wrote: $(cat "$work/started.txt")"
[ ! -f "$work/later.txt" ] || fail "an entry for page 5 ran at start"
echo "start launch: ran once, before any page"
