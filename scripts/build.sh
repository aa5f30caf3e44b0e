#!/usr/bin/env bash
# Installs what is missing, configures once and builds everything: the host
# tools and, through the cross toolchain, the stub, the driver and the tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${CARROW_BUILD_DIR:-$root/build}"
"$root/scripts/setup.sh"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja >/dev/null
fi
cmake --build "$build"
