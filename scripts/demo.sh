#!/usr/bin/env bash
# The main job: builds everything, packs the demo and runs it under Wine,
# then previews it as a publisher would: every page in both languages at
# three resolutions, pictures and a contact sheet (its index.html is named
# at the end).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${CARROW_BUILD_DIR:-$root/build}"
"$root/scripts/build.sh"
"$root/scripts/with-display.sh" "$root/scripts/with-wine.sh" "$build" \
  "$root/examples/demo/run.sh" "$build"
"$build/builder/carrow-build" preview "$build/demo/project/demo.toml" -o "$build/demo/preview" --dpi 96,144,192
echo "demo: the preview's contact sheet is $build/demo/preview/index.html"
