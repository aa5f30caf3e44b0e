#!/usr/bin/env bash
# A start registration entry names a component that imports a library from
# its own folder. The real stub, whose library search is kept to the system
# folder, still finds that library beside the component and calls it.
source "$(dirname "$0")/lib.sh"
work=$(e2e_workdir component_sibling)
mkdir -p "$work/component"
cp "$CARROW_CROSS/tests/unit/sibling_component.dll" "$CARROW_CROSS/tests/unit/sibling_library.dll" \
  "$work/component/"
[ "$(id -u)" -eq 0 ] && chown -R "$test_user" "$work/component"
marker="$work/greeting.txt"
make_package --out "$work/setup.exe" \
  --record "14:$(winpath "$work/component/sibling_component.dll"),write_greeting,$(winpath "$marker"),,0,1"

# The start list runs before any window shows; a wizard that comes up after
# it is ended by the driver when the wait runs out.
driver launch "$(winpath "$work/setup.exe")" "" wait-exit 0 10 >/dev/null 2>&1 || true
[ -f "$marker" ] || fail "the component was not called: its sibling library was not found"
[ "$(cat "$marker")" = "sibling loaded" ] || fail "the component wrote: $(cat "$marker")"
echo "component sibling: loaded from the component's folder"
