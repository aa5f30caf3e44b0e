#!/usr/bin/env bash
# Benchmark: builds the same payload with carrow-build (on one thread and on
# every core) and with makensis (zlib, not solid) and prints the build
# times, the peak memory of each build (the largest resident set, from
# /usr/bin/time -v) and the package sizes, with their ratios. The payload is
# a real tree of this machine: the Python standard library without its tests
# and caches, topped up to the payload size with the machine's libraries in
# name order, each content once. Never part of the test command.
#   bench/build_vs_makensis.sh [BUILD_DIR] [RUNS] [PAYLOAD_MB]   # default: build, 3, 500
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
runs=${2:-3}
payload_bytes=$((${3:-500} * 1000 * 1000))
work="$build/bench/makensis"
python_lib=$(python3 -c 'import sysconfig; print(sysconfig.get_paths()["stdlib"])')
libraries=/usr/lib/x86_64-linux-gnu
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (scripts/setup.sh installs it)"; exit 1; }

rm -rf "$work"
mkdir -p "$work/payload/python" "$work/payload/libraries"
tar -C "$python_lib" --exclude='./test' --exclude='*/tests' --exclude='__pycache__' \
  --exclude='./site-packages' --exclude='./dist-packages' -cf - . | tar -C "$work/payload/python" -xf -
left=$((payload_bytes - $(du -sb "$work/payload" | cut -f1)))
# Only files of one link and the first of each content: makensis stores
# identical files once, which would compare a smaller payload.
(cd "$libraries" && find . -type f -links 1 -printf '%s %P\n' | LC_ALL=C sort -k2 |
  awk -v left="$((2 * left))" 'left > 0 { print $2; left -= $1 }' | xargs -d '\n' md5sum |
  awk '!seen[$1]++ { print substr($0, 35) }' | xargs -d '\n' stat -c '%s %n' |
  awk -v left="$left" 'left > 0 { print substr($0, index($0, " ") + 1); left -= $1 }') >"$work/libraries.list"
tar -C "$libraries" -T "$work/libraries.list" -cf - | tar -C "$work/payload/libraries" -xf -

cat > "$work/bench.toml" <<'TOML'
[product]
name = "Bench"
[[files]]
source = "payload"
TOML
cat > "$work/bench.nsi" <<'NSI'
SetCompressor zlib
OutFile "nsis-setup.exe"
InstallDir "$PROGRAMFILES\Bench"
RequestExecutionLevel user
Section
  SetOutPath $INSTDIR
  File /r "payload\*.*"
SectionEnd
NSI

carrow_cores() { "$build/builder/carrow-build" -q build "$work/bench.toml" -o "$work/carrow-setup.exe"; }
carrow_one() { "$build/builder/carrow-build" -q build -j 1 "$work/bench.toml" -o "$work/carrow-setup-1.exe"; }
nsis() { (cd "$work" && makensis -V1 bench.nsi >/dev/null); }
measure() {  # COMMAND: "SECONDS PEAK_KIB", the medians of the runs
  local seconds=() peaks=() i log="$work/time.log"
  # no warm-up run: the payload was just copied, so it is in the cache
  for ((i = 0; i < runs; i++)); do
    /usr/bin/time -v -o "$log" bash -c "$(declare -f "$1"); build='$build' work='$work' $1"
    seconds+=("$(awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, t, ":"); s = 0; for (j = 1; j <= n; j++) s = s * 60 + t[j]; print s }' "$log")")
    peaks+=("$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$log")")
  done
  local middle=$(((runs + 1) / 2))
  echo "$(printf '%s\n' "${seconds[@]}" | sort -g | sed -n "${middle}p") $(printf '%s\n' "${peaks[@]}" | sort -g | sed -n "${middle}p")"
}

read -r cores_time cores_peak < <(measure carrow_cores)
read -r one_time one_peak < <(measure carrow_one)
read -r nsis_time nsis_peak < <(measure nsis)
carrow_size=$(stat -c %s "$work/carrow-setup.exe")
nsis_size=$(stat -c %s "$work/nsis-setup.exe")
cmp -s "$work/carrow-setup.exe" "$work/carrow-setup-1.exe" || echo "warning: one thread and all cores gave other bytes"
files=$(find "$work/payload" -type f | wc -l)
bytes=$(du -sb "$work/payload" | cut -f1)
ratio() { echo "$1 / $2" | bc -l; }
echo "payload: $files files, $bytes bytes ($python_lib without tests and caches, $libraries)"
echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg); medians of $runs runs"
printf '%-26s %9s %10s %14s\n' "" "seconds" "peak MiB" "package bytes"
printf '%-26s %9.2f %10.1f %14d\n' "carrow-build, all cores" "$cores_time" "$(ratio "$cores_peak" 1024)" "$carrow_size"
printf '%-26s %9.2f %10.1f %14d\n' "carrow-build, one thread" "$one_time" "$(ratio "$one_peak" 1024)" "$carrow_size"
printf '%-26s %9.2f %10.1f %14d\n' "makensis (zlib)" "$nsis_time" "$(ratio "$nsis_peak" 1024)" "$nsis_size"
printf 'makensis / carrow-build time: all cores %.2f (goal: at least 4), one thread %.2f\n' \
  "$(ratio "$nsis_time" "$cores_time")" "$(ratio "$nsis_time" "$one_time")"
printf 'peak memory: all cores %.1f MiB, one thread %.1f MiB (goal: under 256)\n' \
  "$(ratio "$cores_peak" 1024)" "$(ratio "$one_peak" 1024)"
printf 'package size: carrow-build/makensis %.4f (goal: at most 1.02)\n' "$(ratio "$carrow_size" "$nsis_size")"
