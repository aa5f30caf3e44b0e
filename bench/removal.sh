#!/usr/bin/env bash
# Benchmark: removing an installed product of many small files, ours against
# the peer's, each as a whole run under Wine:
#   ours: the real uninstaller (the stub without an archive, as uninstall.exe
#   beside an install log of the tree) launched by carrow-driver, its
#   question answered, its window shown, until its success message;
#   the peer: an uninstaller made by makensis whose uninstall section is
#   RMDir /r of the folder, run in place with /S until it exits.
# Ours makes deliberate pauses for a watching user (1000 / lines ms before
# each line, so at most one second in all); the goal allows for them.
# The peak resident size of our uninstaller's copy is polled from /proc.
# Then the leftover view of a folder of files not in the log, in one Wine
# process (bench driver, mode leftovers): expanding it, Select all, Delete.
# Never part of the build or the tests; always exits 0.
#   bench/removal.sh [BUILD_DIR] [RUNS] [CASE...]
# A case is SHAPE:FILES, SHAPE nested (a hundred files a folder), flat (one
# folder) or leftovers (the leftover view of one folder); default
# nested:1000 nested:5000 nested:20000 flat:20000 leftovers:20000.
# CARROW_BENCH_STUB names another stub to measure.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${2:-3}
shift $(($# < 2 ? $# : 2))
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(nested:1000 nested:5000 nested:20000 flat:20000 leftovers:20000)
if [ -z "${DISPLAY:-}" ]; then
  exec "$root/scripts/with-display.sh" "$root/scripts/with-wine.sh" "$build" "$0" "$build" "$runs" "${cases[@]}"
fi
source "$root/bench/lib.sh"
stub=${CARROW_BENCH_STUB:-$cross/src/carrowsetup.exe}
work="$build/bench/removal"
product="Removal Bench"
target_host="$prefix/drive_c/users/$test_user/Temp/carrow-removal"
target_wine="C:\\users\\$test_user\\Temp\\carrow-removal"
folder_host="$target_host/$product"
folder_wine="$target_wine\\$product"
say() { echo "removal bench: $*" >&2; }
give_up() { say "$*; no figures"; exit 0; }
time_of() { sed -n "s/^time $1 //p" "$2"; }  # LABEL OUTPUT
span() { echo "$(time_of "$2" "$1") - $(time_of "$3" "$1")" | bc -l; }  # OUTPUT LATER EARLIER

make_case_tree() {  # SHAPE FILES FOLDER
  if [ "$1" = flat ]; then make_small_tree "$3" "$2" "$2"; else make_small_tree "$3" "$2"; fi
}

place_tree() {  # TREE
  rm -rf "$target_host"
  mkdir -p "$target_host"
  cp -r "$1" "$folder_host"
  give_to_wine_user "$target_host"
}

# The log an installation of the folder writes: each folder before its
# files, the uninstaller and its log among them.
write_log() {  # LOG
  {
    printf '%s\n' "=== Carrowsetup log file ===" "$product" "$product" \
      "0,0x800000,0x2000000,0x2000000,0x1000000,MS Sans Serif,0,MS Sans Serif,0"
    find "$folder_host" \( -type d -printf 'a,%p\n' \) -o \( -type f -printf 'b,%p\n' \) |
      sed "s#^\(.\),$target_host#\1,${target_wine//\\//}#" | tr / '\\'
    printf 'b,%s\n' "$folder_wine\\uninstall.exe" "$folder_wine\\uninstall.log"
  } >"$1"
}

remove_ours() {  # OUTPUT
  local stop="$work/stop-watch" status=0
  cp "$stub" "$folder_host/uninstall.exe"
  cp "$work/removal.log" "$folder_host/uninstall.log"
  give_to_wine_user "$folder_host"
  rm -f "$stop"
  watch_peak_memory "^([0-9]+ )*[^ ]*$product.uninstall\\.log" "$stop" "$1.peak" &
  local watcher=$!
  "$build/wine-run" "$carrow_driver" print-time launch launch "$(winpath "$folder_host/uninstall.exe")" "" \
    wait-message-box 60 print-time question press 6 wait-exit 0 60 follow-window "$product Uninstall" "#32770" 60 \
    wait-message-box 3600 print-time done \
    expect-message-box "$product Uninstall" "$product have been succesfully removed from your computer." none \
    press 1 >"$1" 2>&1 || status=$?
  touch "$stop"
  wait $watcher
  return $status
}

remove_peer() {  # OUTPUT
  cp "$work/peer/uninst.exe" "$folder_host/uninst.exe"
  give_to_wine_user "$folder_host"
  "$build/wine-run" "$carrow_driver" print-time launch launch "$(winpath "$folder_host/uninst.exe")" \
    "/S _?=$folder_wine" wait-exit 0 3600 print-time done >"$1" 2>&1
}

# The peer's uninstaller, written by a silent install of a package that
# holds nothing else.
make_peer_uninstaller() {
  mkdir -p "$work/peer"
  cat >"$work/peer/peer.nsi" <<NSI
Unicode false
Name "$product"
OutFile "$work/peer/setup.exe"
InstallDir "$target_wine\\peer"
RequestExecutionLevel user
Section
  SetOutPath "\$INSTDIR"
  WriteUninstaller "\$INSTDIR\\uninst.exe"
SectionEnd
Section "Uninstall"
  RMDir /r "\$INSTDIR"
SectionEnd
NSI
  makensis -V1 "$work/peer/peer.nsi" >/dev/null || return 1
  rm -rf "$target_host" && mkdir -p "$target_host" && give_to_wine_user "$target_host" "$work"
  "$build/wine-run" "$carrow_driver" launch "$(winpath "$work/peer/setup.exe")" "/S /D=$target_wine\\peer" \
    wait-exit 0 120 >/dev/null 2>&1 || return 1
  cp "$target_host/peer/uninst.exe" "$work/peer/uninst.exe"
}

# Of our pauses: 1000 / lines ms (integer division) before each line.
pause_seconds() { echo "$1 * (1000 / $1) / 1000" | bc; }

measure_removal() {  # SHAPE FILES
  local shape=$1 files=$2 tree="$work/tree-$1-$2" run o p m
  local ours=() after_yes=() peer=() peaks=() y
  rm -rf "$tree"
  make_case_tree "$shape" "$files" "$tree"
  place_tree "$tree"
  write_log "$work/removal.log"
  local lines
  lines=$(($(wc -l <"$work/removal.log") - 4))
  for ((run = 0; run <= runs; run++)); do  # run 0 warms the caches and is not counted
    place_tree "$tree"
    remove_ours "$work/ours.out" || give_up "$shape $files: our removal failed: $(tail -2 "$work/ours.out")"
    for _ in $(seq 1 40); do [ -e "$folder_host" ] || break; sleep 0.25; done
    [ ! -e "$folder_host" ] || give_up "$shape $files: our removal left $(find "$folder_host" | head -3)"
    o=$(span "$work/ours.out" done launch) y=$(span "$work/ours.out" done question) m=$(cat "$work/ours.out.peak")
    place_tree "$tree"
    remove_peer "$work/peer.out" || give_up "$shape $files: the peer's removal failed: $(tail -2 "$work/peer.out")"
    [ "$(find "$folder_host" -type f | wc -l)" -le 1 ] || give_up "$shape $files: the peer's removal left files"
    p=$(span "$work/peer.out" done launch)
    [ "$run" -eq 0 ] && continue
    ours+=("$o") after_yes+=("$y") peer+=("$p") peaks+=("$m")
  done
  rm -rf "$target_host" "$tree"
  local mo my mp mm pauses
  mo=$(median "${ours[@]}") my=$(median "${after_yes[@]}") mp=$(median "${peer[@]}") mm=$(median "${peaks[@]}")
  pauses=$(pause_seconds "$lines")
  printf '| %s, %s files, %s log lines | %.3f | %.3f | %.3f | %.3f | %.2f | %.3f ms | %s kB |\n' "$shape" "$files" \
    "$lines" "$mo" "$my" "$mp" "$pauses" "$(echo "$mo / ($mp + $pauses)" | bc -l)" "$(echo "$mo * 1000 / $lines" | bc -l)" "$mm"
}

measure_leftovers() {  # FILES
  local folder="$target_host/leftovers" out="$work/leftovers.out"
  rm -rf "$target_host"
  make_small_tree "$folder" "$1" "$1"
  give_to_wine_user "$target_host"
  driver leftovers "$target_wine\\leftovers\\dir0" >"$out" || say "the leftover view left files: $(tail -2 "$out")"
  printf '| leftover view, one folder of %s files | expand %s s | Select all %s s | Delete %s s |\n' "$1" \
    "$(seconds_of expand <"$out")" "$(seconds_of select-all <"$out")" "$(seconds_of delete <"$out")"
  rm -rf "$target_host"
}

rm -rf "$work"
mkdir -p "$work"
build_driver || give_up "the bench driver did not build"
make_peer_uninstaller || give_up "the peer's uninstaller was not made"
echo "medians of $runs runs, seconds (whole runs; ours until its success message):"
echo "| case | ours | ours, Yes to the end | peer RMDir /r | our pauses | ours / (peer + pauses) | ours a line | our peak VmHWM |"
echo "|---|---|---|---|---|---|---|---|"
for case in "${cases[@]}"; do
  if [ "${case%%:*}" = leftovers ]; then measure_leftovers "${case##*:}"; else measure_removal "${case%%:*}" "${case##*:}"; fi
done
exit 0
