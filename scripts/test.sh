#!/usr/bin/env bash
# Builds everything and runs every test: unit suites under Wine, end-to-end
# scenarios with the driver, the fuzz targets' short runs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${CARROW_BUILD_DIR:-$root/build}"
"$root/scripts/build.sh"
"$build/wine-run" --prepare
status=0
"$root/scripts/with-display.sh" ctest --test-dir "$build" --output-on-failure -j2 "$@" || status=$?
"$build/wine-run" --stop
exit $status
