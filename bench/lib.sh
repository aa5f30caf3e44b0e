# Shared by the bench scripts; sourced after root and build are set.
# The measuring program (bench/file_phase_driver.cpp) is cross-built against
# the stub's own carrow_core; it runs inside the build tree's Wine prefix.
cross="$build/cross"
carrow_driver="$cross/tools/driver/carrow-driver.exe"
prefix="${CARROW_WINEPREFIX:-$build/wine/prefix}"
test_user=carrowtest
bench_driver_exe="$build/bench/file_phase_driver.exe"

build_driver() {
  mkdir -p "$build/bench"
  i686-w64-mingw32-g++-posix -O2 -std=gnu++20 -DNO_GZIP -DZ_SOLO -I"$root/src" -I"$root/third_party/zlib" \
    "$root/bench/file_phase_driver.cpp" -fno-lto -fno-use-linker-plugin -static -static-libgcc \
    -static-libstdc++ "$cross/src/libcarrow_core.a" "$cross/src/libcarrow_inflate.a" "$cross/src/libcarrow_zlib.a" \
    -lole32 -luuid -lcomctl32 -lgdi32 -luser32 -ladvapi32 -o "$bench_driver_exe"
}

winpath() { printf 'Z:%s' "${1//\//\\}"; }
driver() { "$build/wine-run" "$bench_driver_exe" "$@" 2>&1; }
# The seconds a driver line of the mode reports.
seconds_of() { sed -n "s/^\(committed \)\{0,1\}$1 \([0-9.]*\) s.*/\2/p" | tail -n 1; }
median() { printf '%s\n' "$@" | sort -g | sed -n "$((($# + 1) / 2))p"; }
ratio() { printf '%.2f' "$(echo "$1 / $2" | bc -l)"; }
# Lets the Wine user write into the folders given.
give_to_wine_user() { if [ "$(id -u)" -eq 0 ]; then chown -R "$test_user" "$@"; fi; }

# Trees the platform cannot hold lose links, names with characters Windows
# refuses, and empty files (which the builder packs but tell nothing here).
make_windows_safe() {  # FOLDER
  find "$1" -type l -delete
  find "$1" -name '*[:*?"<>|\\]*' -exec rm -rf {} + 2>/dev/null
  find "$1" -type f -empty -delete
  return 0
}

# The newest Python standard library of the machine, without its tests,
# caches and installed packages, copied into FOLDER.
copy_python_library() {  # FOLDER
  local python_lib
  python_lib=$(find /usr/lib -maxdepth 1 -name 'python3.[0-9]*' -type d | sort -V | tail -n 1)
  mkdir -p "$1"
  tar -C "$python_lib" --exclude='./test' --exclude='*/tests' --exclude='__pycache__' \
    --exclude='./config-*' --exclude='./site-packages' --exclude='./dist-packages' -cf - . | tar -C "$1" -xf -
}

# COUNT small files (4,000 bytes of Python source each), a hundred (or
# PER_FOLDER) to a folder dir0, dir1...; the sources are read again as often
# as the count needs.
make_small_tree() {  # FOLDER COUNT [PER_FOLDER]
  local folder=$1 count=$2 per=${3:-100} piece=4000 round
  mkdir -p "$folder"
  for ((round = 0; round < 16; round++)); do find /usr/lib/python3* -name '*.py' -type f | sort | xargs cat 2>/dev/null; done |
    head -c $((count * piece)) | split -b $piece -a 5 -d - "$folder/file"
  local i=0 name
  for name in "$folder"/file*; do
    mkdir -p "$folder/dir$((i / per))"
    mv "$name" "$folder/dir$((i / per))/${name##*/}.py"
    i=$((i + 1))
  done
}

# COUNT large files of 64 MiB each, cut from the machine's own libraries.
make_large_files() {  # FOLDER COUNT
  local i
  mkdir -p "$1"
  for ((i = 1; i <= $2; i++)); do
    find /usr/lib -name '*.so*' -type f -size +100k 2>/dev/null | sort | tail -n "+$((i * 40 + 1))" |
      xargs cat 2>/dev/null | head -c $((64 * 1024 * 1024)) >"$1/part$i.bin"
  done
}

# COUNT files of MIB MiB each, one after the other out of the machine's
# libraries in name order, so that no two are alike.
make_library_files() {  # FOLDER COUNT MIB
  mkdir -p "$1"
  find /usr/lib -name '*.so*' -type f -size +100k 2>/dev/null | sort | xargs cat 2>/dev/null |
    head -c $(($2 * $3 * 1024 * 1024)) | split -b $(($3 * 1024 * 1024)) -a 3 -d --additional-suffix=.dll - "$1/lib"
  return 0  # the cut ends the readers early
}

# One file of MIB MiB of Python source, read again as often as it needs:
# it deflates to about a fifth.
make_compressible_file() {  # FILE MIB
  mkdir -p "$(dirname "$1")"
  local sources
  sources=$(find /usr/lib/python3* -name '*.py' -type f | sort)
  while :; do xargs cat <<<"$sources" 2>/dev/null || break; done | head -c $(($2 * 1024 * 1024)) >"$1"
  return 0  # the cut ends the readers early
}

# The largest peak resident size, in kB, of the processes whose command line
# (its words joined by spaces, without the blanks around them) matches,
# polled until the file $2 appears; written to $3. Under Wine the command
# line starts with the Windows program's path, split at its spaces, or for
# the uninstaller's copy, started with only the log's path, with that path:
# anchored at the start, a pattern leaves out the driver and the wrappers,
# which carry the path only as a later argument.
watch_peak_memory() {  # PATTERN STOP_FILE OUT_FILE
  local peak=0 pid hwm
  until [ -e "$2" ]; do
    for pid in $(pgrep -f "${1#^}"); do
      { tr '\0' ' ' <"/proc/$pid/cmdline"; } 2>/dev/null | sed 's/^ *//; s/ *$//' | grep -Eq "$1" || continue
      hwm=$(sed -n 's/^VmHWM:[[:space:]]*\([0-9]*\) kB/\1/p' "/proc/$pid/status" 2>/dev/null)
      [ -n "$hwm" ] && [ "$hwm" -gt "$peak" ] && peak=$hwm
    done
    echo "$peak" >"$3"
    sleep "${watch_interval:-0.2}"
  done
}

# Runs carrow-driver with the steps while the memory of the processes whose
# program matches is watched (written to OUTPUT.peak); its output goes to
# OUTPUT.
drive_watched() {  # PATTERN OUTPUT STEPS...
  local pattern=$1 output=$2 stop="$2.stop"
  shift 2
  rm -f "$stop"
  watch_peak_memory "$pattern" "$stop" "$output.peak" &
  local watcher=$! status=0
  "$build/wine-run" "$carrow_driver" "$@" >"$output" 2>&1 || status=$?
  touch "$stop"
  wait $watcher
  return $status
}
