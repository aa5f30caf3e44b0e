#!/usr/bin/env bash
# Benchmark: the install worker's file phase on a real payload of this
# machine, under Wine, against what the platform itself needs for the same
# work on the same machine:
#   raw package        against copying the tree inside the prefix (CopyFileA)
#   compressed package against that copy plus inflating the package's
#                      streams in memory with the program's own decoder
# The payload: the Python standard library (without tests and caches), the
# package documentation (without the largest tree) and three large files.
# Never part of the build or the tests; it reports and always exits 0.
#   bench/file_phase.sh [BUILD_DIR] [RUNS]
# CARROW_BENCH_STUB names another setup program to pack with (the driver
# never runs it).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${2:-5}
if [ -z "${DISPLAY:-}" ]; then exec "$root/scripts/with-display.sh" "$0" "$build" "$runs"; fi
source "$root/bench/lib.sh"
stub=${CARROW_BENCH_STUB:-$cross/src/carrowsetup.exe}
work="$build/bench/file_phase"
say() { echo "file phase bench: $*" >&2; }
give_up() { say "$*; no figures"; exit 0; }

make_payload() {
  local payload="$work/payload"
  mkdir -p "$payload/doc" "$payload/large"
  copy_python_library "$payload/python"
  tar -C /usr/share/doc --exclude='./nodejs' -cf - . | tar -C "$payload/doc" -xf -
  # Large files: two libraries and one big text.
  for large in /usr/lib/i386-linux-gnu/wine/i386-windows/shell32.dll \
    /usr/lib/i386-linux-gnu/wine/i386-windows/msi.dll /usr/share/doc/nodejs/api/all.html; do
    [ -f "$large" ] && cp "$large" "$payload/large/"
  done
  make_windows_safe "$payload"
}

write_project() {  # NAME COMPRESS
  cat >"$work/$1.toml" <<TOML
[product]
name = "Bench"
create-uninstaller = false
[[files]]
source = "payload"
compress = $2
TOML
}

# Targets inside the prefix, on its own drive C:.
targets_host="$prefix/drive_c/users/$test_user/Temp/carrow-bench"
targets_wine='C:\users\'"$test_user"'\Temp\carrow-bench'
clear_targets() { rm -rf "$targets_host/install" "$targets_host/copy"; }

rm -rf "$work"
mkdir -p "$work"
make_payload
write_project raw false
write_project zlib true
for name in raw zlib; do
  "$build/builder/carrow-build" -q build "$work/$name.toml" -o "$work/$name.exe" --stub "$stub" ||
    give_up "carrow-build could not build the $name package"
done
build_driver || give_up "the driver did not build"
[ "$(id -u)" -eq 0 ] && chown -R "$test_user" "$work"
"$build/wine-run" --prepare >/dev/null 2>&1
mkdir -p "$targets_host"
[ "$(id -u)" -eq 0 ] && chown "$test_user" "$targets_host"

copy=() raw=() zlib=() inflate=()
for ((run = 0; run <= runs; run++)); do  # run 0 warms the caches and is not counted
  clear_targets
  c=$(driver copy "$(winpath "$work/payload")" "$targets_wine\\copy" | seconds_of copy)
  clear_targets
  r=$(driver install "$(winpath "$work/raw.exe")" "$targets_wine\\install" | seconds_of install)
  clear_targets
  z=$(driver install "$(winpath "$work/zlib.exe")" "$targets_wine\\install" | seconds_of install)
  i=$(driver inflate "$(winpath "$work/zlib.exe")" | seconds_of inflate)
  [ -n "$c" ] && [ -n "$r" ] && [ -n "$z" ] && [ -n "$i" ] || give_up "run $run failed (copy '$c' raw '$r' zlib '$z' inflate '$i')"
  [ "$run" -eq 0 ] && continue
  copy+=("$c") raw+=("$r") zlib+=("$z") inflate+=("$i")
done
clear_targets
"$build/wine-run" --stop >/dev/null 2>&1

files=$(find "$work/payload" -type f | wc -l)
bytes=$(du -sb "$work/payload" | cut -f1)
mc=$(median "${copy[@]}") mr=$(median "${raw[@]}") mz=$(median "${zlib[@]}") mi=$(median "${inflate[@]}")
echo "payload: $files files, $bytes bytes; packages: raw $(stat -c %s "$work/raw.exe"), compressed $(stat -c %s "$work/zlib.exe") bytes"
echo "medians of $runs runs, seconds inside the Wine process:"
printf '  copy %.3f  inflate %.3f  install raw %.3f  install compressed %.3f\n' "$mc" "$mi" "$mr" "$mz"
printf '  raw / copy            %.2f (goal: at most 1.5)\n' "$(echo "$mr / $mc" | bc -l)"
printf '  compressed / (copy + inflate) %.2f (goal: at most 1.5)\n' "$(echo "$mz / ($mc + $mi)" | bc -l)"
exit 0
