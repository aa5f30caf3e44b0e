#!/usr/bin/env bash
# The main job: pack a small demo package around the stub and run it under
# Wine. Called by scripts/demo.sh with the host build tree.
set -euo pipefail
build=${1:?usage: run.sh BUILD_DIR}
stub="$build/cross/src/carrowsetup.exe"
work="$build/demo"
mkdir -p "$work"
[ "$(id -u)" -eq 0 ] && chown carrowtest "$work"

"$build/tests/support/make-test-package" --stub "$stub" --out "$work/demo-setup.exe" \
  --variable "%ProductName%=Carrowsetup Demo"
echo "demo: stub $(stat -c %s "$stub") bytes, package $(stat -c %s "$work/demo-setup.exe") bytes"
"$build/wine-run" "$build/cross/tools/driver/carrow-driver.exe" \
  launch "Z:${work//\//\\}\\demo-setup.exe" "" wait-exit 0 60
echo "demo: the package checked itself, loaded its script and ended with exit code 0"
