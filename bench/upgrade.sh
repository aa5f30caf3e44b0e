#!/usr/bin/env bash
# Benchmark: an upgrade, the install worker placing a package over the same
# package's earlier installation, so that every file is replaced, against a
# fresh installation of it into an empty folder and against copying the tree
# inside the prefix (CopyFileA). The payload: FILES small files of 4,000
# bytes, a hundred to a folder. Run it on two builds (the one before a change
# of the replace path and the one after) for the before and after figures.
# Never part of the build or the tests; it reports and always exits 0.
#   bench/upgrade.sh [BUILD_DIR] [RUNS] [FILES]    # default 3 runs, 10,000 files
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${2:-3}
files=${3:-10000}
if [ -z "${DISPLAY:-}" ]; then exec "$root/scripts/with-display.sh" "$0" "$build" "$runs" "$files"; fi
source "$root/bench/lib.sh"
stub=$cross/src/carrowsetup.exe
work="$build/bench/upgrade"
say() { echo "upgrade bench: $*" >&2; }
give_up() { say "$*; no figures"; exit 0; }

targets_host="$prefix/drive_c/users/$test_user/Temp/carrow-bench-upgrade"
targets_wine='C:\users\'"$test_user"'\Temp\carrow-bench-upgrade'
clear_targets() { rm -rf "$targets_host/install" "$targets_host/copy"; }

rm -rf "$work"
mkdir -p "$work"
make_small_tree "$work/payload" "$files"
cat >"$work/bench.toml" <<TOML
[product]
name = "Bench Upgrade"
transactional = true
[[files]]
source = "payload"
compress = false
TOML
"$build/builder/carrow-build" -q build "$work/bench.toml" -o "$work/bench.exe" --stub "$stub" ||
  give_up "carrow-build could not build the package"
build_driver || give_up "the driver did not build"
give_to_wine_user "$work"
"$build/wine-run" --prepare >/dev/null 2>&1
mkdir -p "$targets_host"
give_to_wine_user "$targets_host"

package=$(winpath "$work/bench.exe")
copy=() fresh=() upgrade=()
for ((run = 0; run <= runs; run++)); do  # run 0 warms the caches and is not counted
  clear_targets
  c=$(driver copy "$(winpath "$work/payload")" "$targets_wine\\copy" | seconds_of copy)
  f=$(driver install "$package" "$targets_wine\\install" | seconds_of install)
  u=$(driver install "$package" "$targets_wine\\install" | seconds_of install)
  left=$(find "$targets_host/install" -name 'CRW*' | wc -l)
  [ -n "$c" ] && [ -n "$f" ] && [ -n "$u" ] || give_up "run $run failed (copy '$c' fresh '$f' upgrade '$u')"
  [ "$left" -eq 0 ] || give_up "run $run left $left kept copies"
  [ "$run" -eq 0 ] && continue
  copy+=("$c") fresh+=("$f") upgrade+=("$u")
done
clear_targets
"$build/wine-run" --stop >/dev/null 2>&1

mc=$(median "${copy[@]}") mf=$(median "${fresh[@]}") mu=$(median "${upgrade[@]}")
echo "payload: $files files of 4,000 bytes; medians of $runs runs, seconds inside the Wine process:"
printf '  copy %.3f  fresh install %.3f  upgrade %.3f\n' "$mc" "$mf" "$mu"
printf '  upgrade / fresh %s  upgrade / copy %s\n' "$(ratio "$mu" "$mf")" "$(ratio "$mu" "$mc")"
exit 0
