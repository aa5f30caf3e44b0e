#!/usr/bin/env bash
# The uninstaller image of a real package is a working program that starts
# in uninstall mode: with no install log beside it yet, it ends at once with
# exit code 0 and shows nothing.
source "$(dirname "$0")/lib.sh"
work=$(e2e_workdir uninstaller_image)

make_package --out "$work/package.exe" --variable "%Product%=Demo"
run_wine "$CARROW_CROSS/tests/support/make-uninstaller-image.exe" \
  "$(winpath "$work/package.exe")" "$(winpath "$work/uninstall.exe")" || fail "no image written"
[ "$(stat -c %s "$work/uninstall.exe")" -eq "$(stat -c %s "$stub")" ] || fail "the image is not the stub's size"
driver launch "$(winpath "$work/uninstall.exe")" "" wait-exit 0 30 || fail "the image did not end quietly"
echo "uninstaller image: passed"
