#!/usr/bin/env bash
# Benchmark: the start-up check of a 200 MB package (the checksum over the
# whole file, then the script loaded) against reading the same file once
# front to back with a 1 MiB buffer, both inside one Wine process
# (bench/file_phase_driver.cpp, modes check and read); a read in 512-byte
# reads shows what the read size alone costs. Then as a user sees it: the
# time from launch to the first window of the package, against launching a
# reader of the same file until it ends, both started by carrow-driver.
# Never part of the build or the tests; always exits 0.
#   bench/startup_check.sh [BUILD_DIR] [RUNS]
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${2:-5}
if [ -z "${DISPLAY:-}" ]; then exec "$root/scripts/with-display.sh" "$root/scripts/with-wine.sh" "$build" "$0" "$build" "$runs"; fi
source "$root/bench/lib.sh"
stub=${CARROW_BENCH_STUB:-$cross/src/carrowsetup.exe}
work="$build/bench/startup_check"
say() { echo "start-up check bench: $*" >&2; }
give_up() { say "$*; no figures"; exit 0; }
time_of() { sed -n "s/^time $1 //p"; }
span() { local out; out=$(cat); echo "$(echo "$out" | time_of end) - $(echo "$out" | time_of start)" | bc -l; }

rm -rf "$work"
mkdir -p "$work"
make_large_files "$work/payload" 3
cat >"$work/project.toml" <<TOML
[product]
name = "Startup Bench"
create-uninstaller = false
[[files]]
source = "payload"
compress = false
TOML
"$build/builder/carrow-build" -q build "$work/project.toml" -o "$work/setup.exe" --stub "$stub" ||
  give_up "carrow-build could not build the package"
build_driver || give_up "the driver did not build"
give_to_wine_user "$work"
package=$(winpath "$work/setup.exe")

check=() big=() small=() window=() reader=()
for ((run = 0; run <= runs; run++)); do  # run 0 warms the caches and is not counted
  c=$(driver check "$package" | seconds_of check)
  b=$(driver read "$package" 1048576 | seconds_of read)
  s=$(driver read "$package" 512 | seconds_of read)
  w=$("$build/wine-run" "$carrow_driver" print-time start launch "$package" "" \
    wait-window "Startup Bench Setup" "#32770" 120 print-time end \
    select-frame click 1012 wait-message-box 10 press 6 2>&1 | span)
  r=$("$build/wine-run" "$carrow_driver" print-time start launch "$(winpath "$bench_driver_exe")" \
    "read $package 1048576" wait-exit 0 120 print-time end 2>&1 | span)
  [ -n "$c" ] && [ -n "$b" ] && [ -n "$s" ] && [ -n "$w" ] && [ -n "$r" ] ||
    give_up "run $run failed (check '$c' read '$b' read-512 '$s' window '$w' reader '$r')"
  [ "$run" -eq 0 ] && continue
  check+=("$c") big+=("$b") small+=("$s") window+=("$w") reader+=("$r")
done

mc=$(median "${check[@]}") mb=$(median "${big[@]}") ms=$(median "${small[@]}")
mw=$(median "${window[@]}") mr=$(median "${reader[@]}")
echo "package: $(stat -c %s "$work/setup.exe") bytes"
echo "medians of $runs runs, seconds:"
printf '  in process: check %.3f  read 1 MiB %.3f  read 512 B %.3f\n' "$mc" "$mb" "$ms"
printf '  launched:   launch to first window %.3f  reader launch to exit %.3f\n' "$mw" "$mr"
printf '  check / read 1 MiB                   %.2f (goal: at most 1.2)\n' "$(echo "$mc / $mb" | bc -l)"
printf '  read 512 B / read 1 MiB              %.2f\n' "$(echo "$ms / $mb" | bc -l)"
printf '  first window / reader (launched)     %.2f\n' "$(echo "$mw / $mr" | bc -l)"
exit 0
