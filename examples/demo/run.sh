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
cp -r "$here/demo.toml" "$here/license.rtf" "$here/payload" "$work/project/"
cp "$build/cross/examples/demo/demo.exe" "$work/project/payload/"
"$build/builder/carrow-build" build "$work/project/demo.toml" --stub "$stub" -o "$work/demo-setup.exe"
"$build/builder/carrow-build" inspect --verify "$work/demo-setup.exe" > "$work/demo-setup.txt"
grep -q 'version: "1.2.3.4"' "$work/demo-setup.txt"
echo "demo: stub $(stat -c %s "$stub") bytes, package $(stat -c %s "$work/demo-setup.exe") bytes," \
  "$(grep -c 'kind: "file"' "$work/demo-setup.txt") files; inspect --verify: sound"

# The stub has no wizard yet: it checks itself, walks its script and ends.
"$build/wine-run" "$build/cross/tools/driver/carrow-driver.exe" \
  launch "Z:${work//\//\\}\\demo-setup.exe" "" wait-exit 0 60
echo "demo: the package checked itself, loaded its script and ended with exit code 0"
