#!/usr/bin/env bash
# Builds everything and runs every test: unit suites under Wine, end-to-end
# scenarios with the driver, the fuzz targets' short runs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${CARROW_BUILD_DIR:-$root/build}"
"$root/scripts/build.sh"
exec "$root/scripts/with-display.sh" "$root/scripts/with-wine.sh" "$build" \
  ctest --test-dir "$build" --output-on-failure -j2 "$@"
