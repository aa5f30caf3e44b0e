#!/usr/bin/env bash
# carrow-build end to end: the demo project's package passes the real stub's
# checks under Wine (checksum, script walk: its wizard opens), a changed byte is caught, the
# Windows build of the builder writes the very same bytes, and bad projects
# fail with a compiler-style diagnostic and leave no output behind.
source "$(dirname "$0")/lib.sh"
work=$(e2e_workdir builder_package)
root=$(cd "$(dirname "$0")/../.." && pwd)
builder="$CARROW_BUILD/builder/carrow-build"

cp -r "$root/examples/demo/demo.toml" "$root/examples/demo/license.rtf" "$root/examples/demo/demo.ico" "$root/examples/demo/payload" "$work/"
cp "$CARROW_CROSS/examples/demo/demo.exe" "$work/payload/"
"$builder" -q build "$work/demo.toml" --stub "$stub" -o "$work/host.exe" || fail "the demo project did not build"
"$builder" inspect --verify --json "$work/host.exe" > "$work/host.json" || fail "inspect --verify found faults"

# Accepted: the wizard opens (and is left at once).
driver launch "$(winpath "$work/host.exe")" "" wait-window "Carrowsetup Demo 1.2 Setup" "#32770" 60 \
  click 1012 wait-message-box 30 press 6 wait-exit 0 30 || fail "the stub did not accept the package"

cp "$work/host.exe" "$work/damaged.exe"
printf '\x5a' | dd of="$work/damaged.exe" bs=1 seek=40000 conv=notrunc status=none
driver launch "$(winpath "$work/damaged.exe")" "" \
  wait-message-box 30 expect-message-box "Carrowsetup" "The installer file is damaged!" stop \
  press 1 wait-exit 0 30 || fail "a changed byte went unnoticed"

# The package's name is in its version resource: each build writes host.exe.
mkdir -p "$work/windows" "$work/beside"
[ "$(id -u)" -eq 0 ] && chown "$test_user" "$work/windows" "$work/beside"
run_wine "$CARROW_CROSS/builder/carrow-build.exe" -q build "$(winpath "$work/demo.toml")" \
  --stub "$(winpath "$stub")" -o "$(winpath "$work/windows/host.exe")" || fail "the Windows builder failed"
cmp "$work/host.exe" "$work/windows/host.exe" || fail "the Windows builder wrote other bytes"
# Installed with its stub beside it and started from elsewhere, it needs no --stub.
mkdir -p "$work/installed"
cp "$CARROW_CROSS/builder/carrow-build.exe" "$stub" "$work/installed/"
(cd "$work/payload" && run_wine "$work/installed/carrow-build.exe" -q build "$(winpath "$work/demo.toml")" \
  -o "$(winpath "$work/beside/host.exe")") || fail "the Windows builder did not find the stub beside itself"
cmp "$work/host.exe" "$work/beside/host.exe" || fail "the stub beside the Windows builder is not the one it took"

# Bad projects: the diagnostic names file, line and column; nothing is written.
check_refused() {  # NAME EXPECTED-DIAGNOSTIC, the project on stdin
  local project="$work/$1.toml" status=0
  cat > "$project"
  "$builder" build "$project" --stub "$stub" -o "$work/$1.exe" 2> "$work/$1.err" || status=$?
  [ "$status" -ne 0 ] || fail "$1: the build succeeded"
  grep -qF "$project:$2" "$work/$1.err" || fail "$1: got $(cat "$work/$1.err")"
  [ ! -e "$work/$1.exe" ] || fail "$1: an output was left behind"
}
printf '[product]\nname = "A"\n[look]\ntext-colour = "#1234"\n' | check_refused bad-colour '4:15: error:'
printf '[product]\nname = "A"\nversoin = "1"\n' | check_refused unknown-key "3:1: error: unknown key 'product.versoin'; did you mean 'version'?"
printf '[product]\nname = "A"\n[[files]]\nsource = "no-such-folder"\n' | check_refused missing-source '4:10: error:'
echo "builder package: all cases passed"
