#!/usr/bin/env bash
# Benchmark: carrow-build preview of the demo, at one resolution and at
# three, against the fixed cost every preview pays first (a new Wine prefix
# and its server); prints seconds and seconds a picture.
# Never part of the build or the tests; always exits 0.
#   bench/preview.sh [BUILD_DIR]
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
source "$root/bench/lib.sh"
work="$build/bench/preview"
say() { echo "preview bench: $*" >&2; }
now() { date +%s.%N; }

rm -rf "$work"
mkdir -p "$work/project"
cp -r "$root/examples/demo/"{demo.toml,license.rtf,payload} "$work/project/"
cp "$cross/examples/demo/demo.exe" "$work/project/payload/" || { say "no demo program in $cross; no figures"; exit 0; }

start=$(now)
WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY= wineboot -i >/dev/null 2>&1
WINEPREFIX="$work/prefix" wineserver -w
prefix_seconds=$(echo "$(now) - $start" | bc -l)
rm -rf "$work/prefix"

preview() {  # DPIS
  local start pictures seconds
  start=$(now)
  "$build/builder/carrow-build" preview "$work/project/demo.toml" -o "$work/out-$1" --dpi "$1" >"$work/out-$1.txt" ||
    { say "the preview at $1 failed: $(cat "$work/out-$1.txt")"; return; }
  seconds=$(echo "$(now) - $start" | bc -l)
  pictures=$(ls "$work/out-$1"/*.png | wc -l)
  printf 'preview of the demo at %s dpi: %.1f s, %d pictures, %.2f s a picture, %.1f times a new prefix (%.1f s)\n' \
    "$1" "$seconds" "$pictures" "$(echo "$seconds / $pictures" | bc -l)" "$(ratio "$seconds" "$prefix_seconds")" \
    "$prefix_seconds"
}
preview 96
preview 96,144,192
exit 0
