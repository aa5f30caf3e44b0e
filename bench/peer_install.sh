#!/usr/bin/env bash
# Benchmark: installing a tree of many small files and a tree of a few large
# ones, compressed, through the real wizard under Wine, against
#   the platform's limits, measured in one Wine process by the bench driver
#   (bench/file_phase_driver.cpp): copying the tree inside the prefix, and
#   inflating the package's streams in memory;
#   the peer: the same tree packed by makensis (zlib, not solid) and
#   installed with its silent switch /S.
# Ours is timed from the Install click to the finish page, and as a whole
# run (launch to exit, the clicks included); the peer as a whole run. Both
# are launched by carrow-driver, which stamps the times. Never part of the
# build or the tests; always exits 0.
#   bench/peer_install.sh [BUILD_DIR] [RUNS] [SMALL_FILES] [LARGE_FILES]
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${2:-3}
small_files=${3:-10000}
large_files=${4:-3}
if [ -z "${DISPLAY:-}" ]; then
  exec "$root/scripts/with-display.sh" "$root/scripts/with-wine.sh" "$build" "$0" "$build" "$runs" "$small_files" "$large_files"
fi
source "$root/bench/lib.sh"
stub=${CARROW_BENCH_STUB:-$cross/src/carrowsetup.exe}
work="$build/bench/peer_install"
targets_host="$prefix/drive_c/users/$test_user/Temp/carrow-peer"
targets_wine="C:\\users\\$test_user\\Temp\\carrow-peer"
say() { echo "peer install bench: $*" >&2; }
give_up() { say "$*; no figures"; exit 0; }
time_of() { sed -n "s/^time $1 //p" "$2"; }  # LABEL OUTPUT
span() { echo "$(time_of "$2" "$1") - $(time_of "$3" "$1")" | bc -l; }  # OUTPUT LATER EARLIER
clear_targets() { rm -rf "$targets_host"; mkdir -p "$targets_host"; give_to_wine_user "$targets_host"; }

pack() {  # NAME
  local dir="$work/$1"
  cat >"$dir/project.toml" <<TOML
[product]
name = "Peer Bench $1"
install-folder = "${targets_wine//\\/\\\\}\\\\ours"
create-uninstaller = false
[wizard]
pages = ["folder", "ready", "installing", "finish"]
[[files]]
source = "payload"
TOML
  cat >"$dir/peer.nsi" <<NSI
Unicode false
SetCompressor zlib
Name "Peer Bench $1"
OutFile "$dir/peer.exe"
InstallDir "$targets_wine\\peer"
RequestExecutionLevel user
Section
  SetOutPath "\$INSTDIR"
  File /r "$dir/payload/*"
SectionEnd
NSI
  "$build/builder/carrow-build" -q build "$dir/project.toml" -o "$dir/ours.exe" --stub "$stub" &&
    makensis -V1 "$dir/peer.nsi" >/dev/null
}

install_ours() {  # NAME OUTPUT
  "$build/wine-run" "$carrow_driver" print-time launch launch "$(winpath "$work/$1/ours.exe")" "" \
    wait-window "Peer Bench $1 Setup" "#32770" 300 select-frame click 1011 \
    select-page expect-text 1001 "Ready to install" select-frame print-time install click 1011 \
    wait-text 1001 "Setup complete" 3600 print-time finish select-frame click 1012 wait-exit 0 60 \
    print-time exit >"$2" 2>&1
}

install_peer() {  # NAME OUTPUT
  "$build/wine-run" "$carrow_driver" print-time launch launch "$(winpath "$work/$1/peer.exe")" \
    "/S /D=$targets_wine\\peer" wait-exit 0 3600 print-time exit >"$2" 2>&1
}

measure() {  # NAME
  local name=$1 dir="$work/$1" run c i o w p
  local copy=() inflate=() ours=() whole=() peer=()
  for ((run = 0; run <= runs; run++)); do  # run 0 warms the caches and is not counted
    clear_targets
    c=$(driver copy "$(winpath "$dir/payload")" "$targets_wine\\copy" | seconds_of copy)
    i=$(driver inflate "$(winpath "$dir/ours.exe")" | seconds_of inflate)
    clear_targets
    install_ours "$name" "$dir/ours.out" || give_up "$name: our install failed: $(tail -2 "$dir/ours.out")"
    diff -rq "$dir/payload" "$targets_host/ours" >/dev/null || give_up "$name: our install differs"
    o=$(span "$dir/ours.out" finish install) w=$(span "$dir/ours.out" exit launch)
    clear_targets
    install_peer "$name" "$dir/peer.out" || give_up "$name: the peer's install failed: $(tail -2 "$dir/peer.out")"
    diff -rq "$dir/payload" "$targets_host/peer" >/dev/null || give_up "$name: the peer's install differs"
    p=$(span "$dir/peer.out" exit launch)
    [ -n "$c" ] && [ -n "$i" ] || give_up "$name: run $run failed (copy '$c' inflate '$i')"
    [ "$run" -eq 0 ] && continue
    copy+=("$c") inflate+=("$i") ours+=("$o") whole+=("$w") peer+=("$p")
  done
  clear_targets
  local mc mi mo mw mp
  mc=$(median "${copy[@]}") mi=$(median "${inflate[@]}") mo=$(median "${ours[@]}")
  mw=$(median "${whole[@]}") mp=$(median "${peer[@]}")
  echo "$name: $(find "$dir/payload" -type f | wc -l) files, $(du -sb "$dir/payload" | cut -f1) bytes;" \
    "packages: ours $(stat -c %s "$dir/ours.exe"), peer $(stat -c %s "$dir/peer.exe") bytes"
  printf '  medians of %s runs, s: copy %.3f inflate %.3f | ours: Install to finish %.3f, whole run %.3f | peer whole run %.3f\n' \
    "$runs" "$mc" "$mi" "$mo" "$mw" "$mp"
  printf '  ours (Install to finish) / (copy + inflate) %.2f (goal: at most 1.3)\n' "$(echo "$mo / ($mc + $mi)" | bc -l)"
  printf '  ours whole run / peer whole run            %.2f (goal: below 1)\n' "$(echo "$mw / $mp" | bc -l)"
}

rm -rf "$work"
mkdir -p "$work/small" "$work/large"
make_small_tree "$work/small/payload" "$small_files"
make_large_files "$work/large/payload" "$large_files"
build_driver || give_up "the driver did not build"
pack small && pack large || give_up "a package did not build"
give_to_wine_user "$work"
measure small
measure large
exit 0
