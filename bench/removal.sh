#!/usr/bin/env bash
# Benchmark: removing 20,000 installed files. The uninstall worker replays an
# install log of the tree without a window, so without the pauses it makes
# for a watching user (at most one second over a whole removal), inside one
# Wine process (bench/file_phase_driver.cpp, mode remove); against deleting
# the same tree with the platform's own command, cmd /c rmdir /s /q, whose
# process start-up (cmd /c exit) is subtracted. Never part of the build or
# the tests; always exits 0.
#   bench/removal.sh [BUILD_DIR] [RUNS] [FILES]
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${2:-3}
count=${3:-20000}
if [ -z "${DISPLAY:-}" ]; then exec "$root/scripts/with-display.sh" "$root/scripts/with-wine.sh" "$build" "$0" "$build" "$runs" "$count"; fi
source "$root/bench/lib.sh"
work="$build/bench/removal"
target_host="$prefix/drive_c/users/$test_user/Temp/carrow-removal"
target_wine="C:\\users\\$test_user\\Temp\\carrow-removal"
say() { echo "removal bench: $*" >&2; }
give_up() { say "$*; no figures"; exit 0; }
now() { date +%s.%N; }
elapsed() { echo "$(now) - $1" | bc -l; }

place_tree() {
  rm -rf "$target_host"
  cp -r "$work/tree" "$target_host"
  give_to_wine_user "$target_host"
}

# The log an installation of the tree writes: each folder before its files.
write_log() {
  {
    printf '%s\n' "=== Carrowsetup log file ===" "Removal Bench" "Removal Bench" \
      "0,0x800000,0x2000000,0x2000000,0x1000000,MS Sans Serif,0,MS Sans Serif,0"
    find "$target_host" \( -type d -printf 'a,%p\n' \) -o \( -type f -printf 'b,%p\n' \) |
      sed "s#^\(.\),$target_host#\1,${target_wine//\\//}#" | tr / '\\'
  } >"$work/removal.log"
}

rm -rf "$work"
mkdir -p "$work"
make_small_tree "$work/tree" "$count"
build_driver || give_up "the driver did not build"
place_tree
write_log
give_to_wine_user "$work"
lines=$(wc -l <"$work/removal.log")

worker=() worker_process=() rmdir=() start=()
for ((run = 0; run <= runs; run++)); do  # run 0 warms the caches and is not counted
  place_tree
  t=$(now)
  w=$(driver remove "$(winpath "$work/removal.log")" | seconds_of remove)
  wp=$(elapsed "$t")
  [ -n "$w" ] && [ ! -e "$target_host" ] || give_up "the worker did not remove the tree (run $run)"
  place_tree
  t=$(now)
  "$build/wine-run" cmd /c rmdir /s /q "$target_wine"
  r=$(elapsed "$t")
  [ ! -e "$target_host" ] || give_up "rmdir did not remove the tree (run $run)"
  t=$(now)
  "$build/wine-run" cmd /c exit
  s=$(elapsed "$t")
  [ "$run" -eq 0 ] && continue
  worker+=("$w") worker_process+=("$wp") rmdir+=("$r") start+=("$s")
done

mw=$(median "${worker[@]}") mp=$(median "${worker_process[@]}") mr=$(median "${rmdir[@]}") ms=$(median "${start[@]}")
echo "tree: $(find "$work/tree" -type f | wc -l) files in $(find "$work/tree" -mindepth 1 -type d | wc -l) folders, log $lines lines"
echo "medians of $runs runs, seconds:"
printf '  worker (in process) %.3f  worker process %.3f  rmdir /s /q %.3f  cmd start %.3f\n' "$mw" "$mp" "$mr" "$ms"
printf '  worker / (rmdir - cmd start)  %.2f\n' "$(echo "$mw / ($mr - $ms)" | bc -l)"
printf '  worker process / rmdir        %.2f\n' "$(echo "$mp / $mr" | bc -l)"
exit 0
