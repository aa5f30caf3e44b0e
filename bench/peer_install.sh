#!/usr/bin/env bash
# Benchmark: installing payloads from one small file to 20,000 files and a
# gigabyte, against the peer: the same tree packed by makensis (zlib, not
# solid; stored where ours is stored) and installed with its silent switch /S.
# Ours runs twice a round: through the real wizard (carrow-driver clicks
# through it; timed as a whole run and from the Install click to the finish
# page) and silently with /S (a whole run). Each round runs the three one
# after the other (the two silent runs in turns after the wizard's), so
# that the machine's load falls on all of them alike; medians of the
# counted rounds. The peak memory is the largest VmHWM of the Wine process
# running the setup program. Never part of the build or the tests; always
# exits 0.
#   bench/peer_install.sh [BUILD_DIR] [RUNS] [PAYLOAD...]
# Payloads: one, python, dlls, files1000, files5000, files20000 (the
# default set), stored1g (1 GiB of libraries stored raw), text1g (one
# compressible file of 1 GiB), values5000 (one file and 5,000 registry
# values), links500 (one file and 500 shortcuts, made with Wine's menu
# builder running, as Wine starts it by default).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${2:-3}
shift 2 2>/dev/null || shift $#
payloads=("$@")
[ ${#payloads[@]} -gt 0 ] || payloads=(one python dlls files1000 files5000 files20000)
if [ -z "${DISPLAY:-}" ]; then
  exec "$root/scripts/with-display.sh" "$root/scripts/with-wine.sh" "$build" "$0" "$build" "$runs" "${payloads[@]}"
fi
source "$root/bench/lib.sh"
stub=${CARROW_BENCH_STUB:-$cross/src/carrowsetup.exe}
work="$build/bench/peer_install"
targets_host="$prefix/drive_c/users/$test_user/Temp/carrow-peer"
targets_wine="C:\\users\\$test_user\\Temp\\carrow-peer"
watch_interval=0.05
say() { echo "peer install bench: $*" >&2; }
give_up() { say "$*; no figures"; exit 0; }
time_of() { sed -n "s/^time $1 //p" "$2"; }  # LABEL OUTPUT
span() { echo "$(time_of "$2" "$1") - $(time_of "$3" "$1")" | bc -l; }  # OUTPUT LATER EARLIER
mib() { printf '%.1f' "$(echo "$1 / 1024" | bc -l)"; }  # KB
clear_targets() { rm -rf "$targets_host"; mkdir -p "$targets_host"; give_to_wine_user "$targets_host"; }
links_host="$prefix/drive_c/users/$test_user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"

make_payload() {  # NAME FOLDER
  case $1 in
    one) make_small_tree "$2" 1 ;;
    python) copy_python_library "$2" && make_windows_safe "$2" ;;
    dlls) make_library_files "$2" 40 5 ;;
    files*) make_small_tree "$2" "${1#files}" ;;
    stored1g) make_library_files "$2" 16 64 ;;
    text1g) make_compressible_file "$2/big.txt" 1024 ;;
    values5000 | links500) make_small_tree "$2" 1 ;;
    *) return 1 ;;
  esac
}

bench_key='Software\Carrow Peer Bench'
links_group='Carrow Peer Bench'
# The registry values or shortcuts of the payload, for each of the two
# project files (extra.toml, extra.nsi in FOLDER).
extras_for() {  # NAME FOLDER
  local i
  : >"$2/extra.toml"
  : >"$2/extra.nsi"
  case $1 in
    values5000)
      for ((i = 0; i < 5000; i++)); do
        printf '[[registry]]\nroot = "HKCU"\nkey = "%s\\\\Group%d"\nname = "Value%d"\ndata = "text of value %d"\n' \
          "${bench_key//\\/\\\\}" $((i / 100)) "$i" "$i" >>"$2/extra.toml"
        printf '  WriteRegStr HKCU "%s\\Group%d" "Value%d" "text of value %d"\n' "$bench_key" $((i / 100)) "$i" "$i" >>"$2/extra.nsi"
      done ;;
    links500)
      for ((i = 0; i < 500; i++)); do
        printf '[[shortcuts]]\nlink = "<Programs>\\\\%s\\\\Link %d.lnk"\ntarget = "%%InstallPath%%\\\\dir0\\\\file00000.py"\n' \
          "$links_group" "$i" >>"$2/extra.toml"
        printf '  CreateShortcut "$SMPROGRAMS\\%s\\Link %d.lnk" "$INSTDIR\\dir0\\file00000.py"\n' "$links_group" "$i" >>"$2/extra.nsi"
      done
      echo '  CreateDirectory "$SMPROGRAMS\'"$links_group"'"' | cat - "$2/extra.nsi" >"$2/extra.nsi.tmp"
      mv "$2/extra.nsi.tmp" "$2/extra.nsi" ;;
  esac
}

# What an earlier install of the payload made beside its files.
clear_extras() {  # NAME
  case $1 in
    values5000) "$build/wine-run" reg delete "HKCU\\$bench_key" /f >/dev/null 2>&1 ;;
    links500) rm -rf "${links_host:?}/$links_group" ;;
  esac
  return 0
}

pack() {  # NAME
  local dir="$work/$1" compress=true peer_compressor="SetCompressor zlib"
  [ "$1" = stored1g ] && compress=false peer_compressor="SetCompress off"
  extras_for "$1" "$dir"
  cat >"$dir/project.toml" <<TOML
[product]
name = "Peer Bench $1"
install-folder = "${targets_wine//\\/\\\\}\\\\ours"
create-uninstaller = false
unattended = true
[wizard]
pages = ["folder", "ready", "installing", "finish"]
[[files]]
source = "payload"
compress = $compress
$(cat "$dir/extra.toml")
TOML
  cat >"$dir/peer.nsi" <<NSI
Unicode false
$peer_compressor
Name "Peer Bench $1"
OutFile "$dir/peer.exe"
InstallDir "$targets_wine\\peer"
RequestExecutionLevel user
Section
  SetOutPath "\$INSTDIR"
  File /r "$dir/payload/*"
$(cat "$dir/extra.nsi")
SectionEnd
NSI
  "$build/builder/carrow-build" -q build "$dir/project.toml" -o "$dir/ours.exe" --stub "$stub" &&
    makensis -V1 "$dir/peer.nsi" >/dev/null
}

# Matches the Windows program's path, the first word of its command line.
program_pattern() { printf '^[^ ]*\\\\%s( |$)' "${1//./\\.}"; }  # PROGRAM

install_wizard() {  # NAME OUTPUT
  drive_watched "$(program_pattern ours.exe)" "$2" print-time launch launch "$(winpath "$work/$1/ours.exe")" "" \
    wait-window "Peer Bench $1 Setup" "#32770" 300 print-time window select-frame click 1011 \
    select-page expect-text 1001 "Ready to install" select-frame print-time install click 1011 \
    wait-text 1001 "Setup complete" 3600 print-time finish select-frame click 1012 wait-exit 0 60 \
    print-time exit
}

install_silent() {  # NAME PROGRAM FOLDER OUTPUT
  drive_watched "$(program_pattern "$2")" "$4" print-time launch launch "$(winpath "$work/$1/$2")" "/S /D=$targets_wine\\$3" \
    wait-exit 0 3600 print-time exit
}

# One install: it must end well and leave the payload's very bytes.
checked() {  # NAME FOLDER OUTPUT INSTALL...
  local name=$1 folder=$2 output=$3
  shift 3
  clear_targets
  clear_extras "$name"
  "$@" || give_up "$name: $folder failed: $(tail -2 "$output")"
  diff -rq "$work/$name/payload" "$targets_host/$folder" >/dev/null || give_up "$name: $folder differs"
}

table_rows=()
measure() {  # NAME
  local name=$1 dir="$work/$1" run
  local wizard=() window=() phase=() silent=() peer=() wizard_peak=() silent_peak=() peer_peak=()
  for ((run = 0; run <= runs; run++)); do  # run 0 warms the caches and is not counted
    checked "$name" ours "$dir/wizard.out" install_wizard "$name" "$dir/wizard.out"
    # The two silent runs take turns at following the wizard's, whose end
    # (its windows, the display) still costs the machine a moment.
    local order=(silent peer)
    ((run % 2)) && order=(peer silent)
    for who in "${order[@]}"; do
      case $who in
        silent) checked "$name" silent "$dir/silent.out" install_silent "$name" ours.exe silent "$dir/silent.out" ;;
        peer) checked "$name" peer "$dir/peer.out" install_silent "$name" peer.exe peer "$dir/peer.out" ;;
      esac
    done
    [ "$run" -eq 0 ] && continue
    wizard+=("$(span "$dir/wizard.out" exit launch)") window+=("$(span "$dir/wizard.out" window launch)")
    phase+=("$(span "$dir/wizard.out" finish install)")
    silent+=("$(span "$dir/silent.out" exit launch)") peer+=("$(span "$dir/peer.out" exit launch)")
    wizard_peak+=("$(cat "$dir/wizard.out.peak")") silent_peak+=("$(cat "$dir/silent.out.peak")")
    peer_peak+=("$(cat "$dir/peer.out.peak")")
  done
  clear_targets
  local mw mx mf ms mp pw ps pp files bytes
  mx=$(median "${window[@]}") mw=$(median "${wizard[@]}") mf=$(median "${phase[@]}") ms=$(median "${silent[@]}") mp=$(median "${peer[@]}")
  pw=$(median "${wizard_peak[@]}") ps=$(median "${silent_peak[@]}") pp=$(median "${peer_peak[@]}")
  files=$(find "$dir/payload" -type f | wc -l) bytes=$(find "$dir/payload" -type f -printf "%s\n" | awk "{ s += \$1 } END { print s }")
  echo "$name: $files files, $bytes bytes; packages: ours $(stat -c %s "$dir/ours.exe"), peer $(stat -c %s "$dir/peer.exe") bytes"
  printf '  medians of %s runs, s: ours wizard %.3f (first window %.3f, Install to finish %.3f), ours /S %.3f, peer /S %.3f\n' \
    "$runs" "$mw" "$mx" "$mf" "$ms" "$mp"
  printf '  peak MiB: ours wizard %s, ours /S %s, peer /S %s (goal: ours at most 32)\n' \
    "$(mib "$pw")" "$(mib "$ps")" "$(mib "$pp")"
  table_rows+=("| $name: $files files, $bytes bytes | $(ratio "$mw" "$mp") | $(ratio "$mf" "$mp") | $(ratio "$ms" "$mp") ($(printf '%.2f' "$ms") s vs $(printf '%.2f' "$mp") s) | $(mib "$pw") / $(mib "$ps") / $(mib "$pp") |")
}

for name in "${payloads[@]}"; do
  rm -rf "${work:?}/$name"
  mkdir -p "$work/$name"
  make_payload "$name" "$work/$name/payload" || give_up "no payload called $name"
  pack "$name" || give_up "$name: a package did not build"
done
give_to_wine_user "$work"
for name in "${payloads[@]}"; do measure "$name"; done
echo
echo "| payload | ours, wizard whole run / peer /S | ours, Install to finish / peer /S | ours /S / peer /S (goal: below 1) | peak MiB: ours wizard / ours /S / peer (goal: ours at most 32) |"
echo "|---|---|---|---|---|"
printf '%s\n' "${table_rows[@]}"
exit 0
