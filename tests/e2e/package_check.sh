#!/usr/bin/env bash
# The real stub checks its own file: an intact package runs without a word,
# a changed byte past offset 40 is reported as damage, and changes in DOS
# header fields that the loader ignores are not.
source "$(dirname "$0")/lib.sh"
work=$(e2e_workdir package_check)
shots=$(screenshot_dir)

make_package --out "$work/intact.exe" --variable "%Product%=Demo"
make_package --out "$work/damaged.exe" --variable "%Product%=Demo" --damage 100
make_package --out "$work/damaged-script.exe" --variable "%Product%=Demo" --damage -1
make_package --out "$work/dos-field.exe" --variable "%Product%=Demo" --damage 5 --damage 17

for quiet in intact dos-field; do
  driver launch "$(winpath "$work/$quiet.exe")" "" wait-exit 0 30 || fail "$quiet package did not end quietly"
done

for damaged in damaged damaged-script; do
  driver launch "$(winpath "$work/$damaged.exe")" "" \
    wait-message-box 30 \
    expect-message-box "Carrowsetup" "The installer file is damaged!" stop \
    screenshot "$(winpath "$shots/$damaged-package.png")" \
    press 1 \
    wait-exit 0 30 || fail "$damaged package"
done
echo "package check: all cases passed"
