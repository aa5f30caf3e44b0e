#!/usr/bin/env bash
# The main job: build the demo product's package with carrow-build and run it
# under Wine. Called by scripts/demo.sh with the host build tree.
set -euo pipefail
build=${1:?usage: run.sh BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
stub="$build/cross/src/carrowsetup.exe"
work="$build/demo"
rm -rf "$work/project"
mkdir -p "$work/project"
[ "$(id -u)" -eq 0 ] && chown carrowtest "$work"

# The project as published: its files beside it, the program from the cross build.
cp -r "$here/demo.toml" "$here/license.rtf" "$here/demo.ico" "$here/payload" "$work/project/"
cp "$build/cross/examples/demo/demo.exe" "$work/project/payload/"
"$build/builder/carrow-build" build "$work/project/demo.toml" --stub "$stub" -o "$work/demo-setup.exe"
"$build/builder/carrow-build" inspect --verify --records "$work/demo-setup.exe" > "$work/demo-setup.txt"
grep -q 'version: "1.2.3.4"' "$work/demo-setup.txt"
echo "demo: stub $(stat -c %s "$stub") bytes, package $(stat -c %s "$work/demo-setup.exe") bytes," \
  "$(grep -c 'kind: "file"' "$work/demo-setup.txt") files; inspect --verify: sound"
# The setup program's own icon (demo.ico, drawn by make_icon.py) and version.
"$build/builder/carrow-build" inspect "$work/demo-setup.exe" > "$work/demo-summary.txt"
grep -q '48x48 PNG' "$work/demo-summary.txt" && grep -q 'version: "1.2.0.0"' "$work/demo-summary.txt"
sed -n '/^setup-program:/,$p' "$work/demo-summary.txt"

# The whole wizard, as a user would go through it: the language chosen,
# every page passed with Next, the finish items left unopened, each page
# photographed into the demo folder.
shots="$work/screenshots"
mkdir -p "$shots"
[ "$(id -u)" -eq 0 ] && chown carrowtest "$shots"
shot() { printf '%s\n' screenshot "Z:${shots//\//\\}\\$1.png"; }
mapfile -t steps < <(
  printf '%s\n' launch "Z:${work//\//\\}\\demo-setup.exe" "" wait-window "*" "#32770" 60
  printf '%s\n' select-page choose 1021 English select-frame
  for page in language welcome license readme folder shortcuts; do shot "$page"; printf '%s\n' click 1011; done
  shot ready
  printf '%s\n' click 1011 wait-text 1012 "&Finish" 300
  shot finish
  printf '%s\n' select-page click 1004 click 1005 select-frame click 1012 wait-exit 0 60
)
"$build/wine-run" "$build/cross/tools/driver/carrow-driver.exe" "${steps[@]}"
installed="${CARROW_WINEPREFIX:-$build/wine/prefix}/drive_c/Program Files (x86)/Carrowsetup Demo"
[ -f "$installed/demo.exe" ] || { echo "demo: demo.exe is not in $installed" >&2; exit 1; }
echo "demo: the wizard ran from the language page to Finish; the product is in $installed," \
  "the pages' pictures in $shots"
