#!/usr/bin/env bash
# The driver's own self-test, in this build tree's prefix, run as the prefix's
# owner as the self-test expects.
source "$(dirname "$0")/lib.sh"
work=$(e2e_workdir driver_selftest)
selftest="$(cd "$(dirname "$0")/../../tools/driver" && pwd)/selftest.sh"
environment=(TMPDIR="$work" WINE="$CARROW_BUILD/wine-run" DISPLAY="${DISPLAY:-}"
             WINEPREFIX="$prefix")
if [ "$(id -u)" -eq 0 ]; then
  runuser -u "$test_user" -- env "${environment[@]}" bash "$selftest" "$CARROW_CROSS/tools/driver"
else
  env "${environment[@]}" bash "$selftest" "$CARROW_CROSS/tools/driver"
fi
