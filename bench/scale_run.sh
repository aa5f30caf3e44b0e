#!/usr/bin/env bash
# Scale run: a payload of at least 20,000 files and 500 MiB packed by
# carrow-build, installed through the real wizard under Wine (driven by
# carrow-driver), then removed by the uninstaller the installation
# registered; afterwards nothing of it may be left (install folder, uninstall
# registration, the uninstaller's temporary copy and batch file).
# Prints the times and the peak memory (VmHWM) of the setup program's and
# the uninstaller's processes. Too long for the test command; exits 1 when
# something is left or a step fails.
#   bench/scale_run.sh [BUILD_DIR]
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
if [ -z "${DISPLAY:-}" ]; then exec "$root/scripts/with-display.sh" "$root/scripts/with-wine.sh" "$build" "$0" "$build"; fi
source "$root/bench/lib.sh"
work="$build/bench/scale"
min_files=20000
min_bytes=$((500 * 1024 * 1024))
large_bytes=$((64 * 1024 * 1024))
product="Carrow Scale Bench"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
target_host="$prefix/drive_c/users/$test_user/Temp/carrow-scale/$product"
target_wine="C:\\users\\$test_user\\Temp\\carrow-scale\\$product"
say() { echo "scale run: $*" >&2; }
fail() { say "FAIL: $*"; exit 1; }

payload_files() { find "$work/payload" -type f | wc -l; }
payload_bytes() { du -sb "$work/payload" | cut -f1; }

# Copies of the machine's whole Python library (caches and installed
# packages included) until the file count is reached, then large files cut
# from the machine's own libraries until the size is.
make_payload() {
  local copy=0
  mkdir -p "$work/payload"
  while [ "$(payload_files)" -lt $min_files ]; do
    mkdir -p "$work/payload/python$((++copy))"
    (cd /usr/lib && tar -cf - python3 python3.[0-9]*) | tar -C "$work/payload/python$copy" -xf -
    make_windows_safe "$work/payload"
  done
  local missing=$((min_bytes - $(payload_bytes)))
  [ $missing -gt 0 ] && make_large_files "$work/payload/large" $(((missing + large_bytes - 1) / large_bytes))
  return 0
}

write_project() {
  cat >"$work/project.toml" <<TOML
[product]
name = "$product"
install-folder = "${target_wine//\\/\\\\}"
uninstaller = "uninstall.exe"

[wizard]
pages = ["folder", "ready", "installing", "finish"]

[[files]]
source = "payload"
TOML
}

time_of() { sed -n "s/^time $1 //p" "$2"; }
span() { printf '%.2f' "$(echo "$(time_of "$2" "$1") - $(time_of "$3" "$1")" | bc -l)"; }
registration() {
  "$build/wine-run" reg query "$uninstall_key\\$product" /v UninstallString /reg:32 2>/dev/null | tr -d '\r' |
    sed -n 's/.*REG_SZ *//p'
}
temp_leftovers() { ls "$prefix/drive_c/users/$test_user/Temp" 2>/dev/null | grep -E '^(CRW.*\.tmp|delself\.bat)$' || true; }

rm -rf "$work" "$(dirname "$target_host")"
mkdir -p "$work"
say "making the payload"
make_payload
files=$(payload_files) bytes=$(payload_bytes)
write_project
give_to_wine_user "$work"
say "packing $files files, $bytes bytes"
build_start=$(date +%s.%N)
/usr/bin/time -f '%M' -o "$work/build.peak" "$build/builder/carrow-build" -q build "$work/project.toml" \
  --stub "$cross/src/carrowsetup.exe" -o "$work/scale-setup.exe" || fail "the package did not build"
build_seconds=$(echo "$(date +%s.%N) - $build_start" | bc -l)
package_bytes=$(stat -c %s "$work/scale-setup.exe")
[ -z "$(registration)" ] || fail "the product is already registered"
temp_before=$(temp_leftovers)

say "installing through the wizard"
caption="$product Setup"
drive_watched '^[^ ]*scale-setup\.exe' "$work/install.out" print-time launch \
  launch "$(winpath "$work/scale-setup.exe")" "" wait-window "$caption" "#32770" 600 print-time window \
  select-page expect-text 1001 "Select destination folder" expect-text 1018 "$target_wine" \
  select-frame click 1011 select-page expect-text 1001 "Ready to install" \
  select-frame print-time install click 1011 wait-text 1001 "Setup complete" 3600 print-time finish \
  select-frame click 1012 wait-exit 0 120 print-time exit || fail "the wizard did not run to the end: $(tail -3 "$work/install.out")"
installed_files=$(find "$target_host" -type f | wc -l)
diff -rq "$work/payload" "$target_host" -x uninstall.exe -x uninstall.log >"$work/diff.txt" ||
  fail "the installed tree differs: $(head -3 "$work/diff.txt")"
log_lines=$(wc -l <"$target_host/uninstall.log")
command=$(registration)
[ "$command" = "\"$target_wine\\uninstall.exe\"" ] || fail "the registration reads '$command'"

say "removing with the registered uninstaller"
drive_watched '^[^ ]*(CRW[0-9A-Fa-f]*\.tmp|carrow-scale.*uninstall\.(exe|log))' "$work/uninstall.out" print-time launch \
  launch "${command//\"/}" "" wait-message-box 60 \
  expect-message-box "$product Uninstall" "Are you sure you want to completely remove $product?" question \
  print-time confirm press 6 wait-exit 0 60 follow-window "$product Uninstall" "#32770" 60 \
  wait-message-box 3600 print-time done \
  expect-message-box "$product Uninstall" "$product have been succesfully removed from your computer." none \
  press 1 || fail "the removal did not run to the end: $(tail -3 "$work/uninstall.out")"
for _ in $(seq 1 60); do [ "$(temp_leftovers)" = "$temp_before" ] && break; sleep 0.5; done
left=0
[ -e "$target_host" ] && { say "left: $(find "$target_host" | head -5)"; left=1; }
[ -n "$(registration)" ] && { say "left: the uninstall registration"; left=1; }
[ "$(temp_leftovers)" = "$temp_before" ] || { say "left in Temp: $(temp_leftovers)"; left=1; }

echo "payload: $files files, $bytes bytes; package $package_bytes bytes; $installed_files files installed, log $log_lines lines"
printf 'build (carrow-build, all cores): %.2f s, peak %s kB\n' "$build_seconds" "$(cat "$work/build.peak")"
echo "install: launch to first window $(span "$work/install.out" window launch) s," \
  "Install click to finish page $(span "$work/install.out" finish install) s," \
  "whole run $(span "$work/install.out" exit launch) s; setup peak VmHWM $(cat "$work/install.out.peak") kB"
echo "removal: launch to question $(span "$work/uninstall.out" confirm launch) s," \
  "Yes to success message $(span "$work/uninstall.out" done confirm) s; uninstaller peak VmHWM $(cat "$work/uninstall.out.peak") kB"
[ $left -eq 0 ] && echo "nothing left: install folder, registration, temporary copy and batch file all gone"
rm -rf "$work/payload"
exit $left
