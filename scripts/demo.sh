#!/usr/bin/env bash
# The main job: builds everything, packs the demo and runs it under Wine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${CARROW_BUILD_DIR:-$root/build}"
"$root/scripts/build.sh"
exec "$root/scripts/with-display.sh" "$root/scripts/with-wine.sh" "$build" \
  "$root/examples/demo/run.sh" "$build"
