#!/usr/bin/env bash
# Benchmark: builds the same payload with carrow-build and with makensis
# (zlib, not solid) and prints the build-time ratio and the package-size
# ratio. The payload is a real tree of this machine: the Python standard
# library without its tests and caches. Never part of the test command.
#   bench/build_vs_makensis.sh [BUILD_DIR] [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
runs=${2:-5}
work="$build/bench/makensis"
python_lib=$(python3 -c 'import sysconfig; print(sysconfig.get_paths()["stdlib"])')

rm -rf "$work"
mkdir -p "$work/payload"
tar -C "$python_lib" --exclude='./test' --exclude='*/tests' --exclude='__pycache__' \
  --exclude='./site-packages' --exclude='./dist-packages' -cf - . | tar -C "$work/payload" -xf -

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

carrow() { "$build/builder/carrow-build" -q build "$work/bench.toml" -o "$work/carrow-setup.exe"; }
nsis() { (cd "$work" && makensis -V1 bench.nsi >/dev/null); }
median_seconds() {  # COMMAND: the median wall time of the runs
  local times=() i start
  "$1"  # warm-up
  for ((i = 0; i < runs; i++)); do
    start=$(date +%s.%N)
    "$1"
    times+=("$(echo "$(date +%s.%N) - $start" | bc -l)")
  done
  printf '%s\n' "${times[@]}" | sort -g | sed -n "$(((runs + 1) / 2))p"
}

carrow_time=$(median_seconds carrow)
nsis_time=$(median_seconds nsis)
carrow_size=$(stat -c %s "$work/carrow-setup.exe")
nsis_size=$(stat -c %s "$work/nsis-setup.exe")
files=$(find "$work/payload" -type f | wc -l)
bytes=$(du -sb "$work/payload" | cut -f1)
echo "payload: $files files, $bytes bytes ($python_lib without tests and caches)"
printf 'build time: carrow-build %.3f s, makensis %.3f s, makensis/carrow-build %.2f (goal: at least 4)\n' \
  "$carrow_time" "$nsis_time" "$(echo "$nsis_time / $carrow_time" | bc -l)"
printf 'package size: carrow-build %d, makensis %d, carrow-build/makensis %.4f (goal: at most 1.02)\n' \
  "$carrow_size" "$nsis_size" "$(echo "$carrow_size / $nsis_size" | bc -l)"
