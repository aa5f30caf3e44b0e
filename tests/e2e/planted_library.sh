#!/usr/bin/env bash
# A library planted next to the setup program under a system library's name
# is never loaded by it, though a program that loads by bare name takes it.
source "$(dirname "$0")/lib.sh"
work=$(e2e_workdir planted_library)
planted="$CARROW_CROSS/tests/e2e/planted_library"
marker="$work/planted-library-loaded.txt"
# Prefer a library found beside the program, so the check is not void.
export WINEDLLOVERRIDES="riched32=n,b;mscoree,mshtml="

make_package --out "$work/setup.exe" --variable "%Product%=Demo"
cp "$planted/riched32.dll" "$planted/load_by_name.exe" "$work/"

run_wine "$work/load_by_name.exe" riched32.dll || true
[ -f "$marker" ] || fail "control: a bare-name load did not pick up the planted library"
rm -f "$marker"

driver launch "$(winpath "$work/setup.exe")" "" wait-exit 0 30 || fail "setup did not end"
[ ! -f "$marker" ] || fail "the setup program loaded the planted riched32.dll"
echo "planted library: not loaded"
