#!/usr/bin/env bash
# Where the stub's bytes go: its sections, its largest functions and the code
# of each source file, for the stub of a build tree. The stub is linked again
# beside the tree's own (with a map and its symbols); KEEP names functions to
# keep although the entry does not reach them yet. Code that link-time
# optimisation inlined counts for the function it was inlined into. Never part
# of the test command, and never fails: what it cannot find, it says.
#   bench/stub_size.sh [BUILD_DIR] [TOP] [KEEP...]
#   e.g. bench/stub_size.sh build 40 install_worker uninstall_worker
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" 2>/dev/null && pwd) || { echo "no build tree '${1:-build}'"; exit 0; }
top=${2:-40}
shift $(($# < 2 ? $# : 2))
cross=$build/cross
[ -f "$cross/build.ninja" ] || cross=$build
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tool=i686-w64-mingw32
hex='function hex(s, i, v) { s = tolower(s); sub(/^0x/, "", s); for (i = 1; i <= length(s); i++) v = v * 16 + index("0123456789abcdef", substr(s, i, 1)) - 1; return v + 0 }'

link=$(ninja -C "$cross" -t commands src/carrowsetup.exe 2>/dev/null | grep -- "-o src/carrowsetup.exe" | tail -1)
[ -n "$link" ] || { echo "no stub link command in $cross"; exit 0; }
keep=""
for name in "$@"; do
  # The mangled name of a function of that name, as the core library holds it.
  mangled=$($tool-nm --defined-only "$cross/src/libcarrow_core.a" 2>/dev/null |
    awk -v n="$name" '$2 == "T" && index($3, length(n) n) { print $3; exit }')
  [ -n "$mangled" ] && keep="$keep -Wl,-u,$mangled" || echo "no function '$name' to keep"
done
link=$(sed "s/^: && //; s/&&.*//; s/ -s / /; s#-o src/carrowsetup.exe#-o $work/stub.exe -Wl,-Map,$work/stub.map$keep#" <<<"$link")
(cd "$cross" && eval "$link") >/dev/null 2>&1 || { echo "the stub did not link in $cross"; exit 0; }
$tool-strip -o "$work/stripped.exe" "$work/stub.exe"

echo "linked stub $(stat -c %s "$work/stripped.exe") bytes stripped, before any packing${keep:+, keeping $*}"
echo "the tree's own stub: $(stat -c %s "$cross/src/carrowsetup.exe" 2>/dev/null || echo "not built") bytes (limit 65,535)"
echo "== sections (bytes)"
$tool-objdump -h "$work/stub.exe" | awk "$hex"' $2 ~ /^\./ { printf "  %-8s %6d\n", $2, hex($3) }'
echo "== input files of the code sections (bytes; the optimised unit is the program's own code)"
awk "$hex"' /^\.p?text/ { t = 1; next } /^\.[a-z]/ { t = 0 }
     t && $1 ~ /^\.text/ && NF >= 4 && $3 != "0x0" { n = $4; sub(/.*\//, "", n); s[n] += hex($3) }
     END { for (n in s) printf "  %6d %s\n", s[n], n }' "$work/stub.map" | sort -rn | head -12
$tool-nm --size-sort -S -C "$work/stub.exe" | awk 'tolower($3) == "t" { $1 = ""; print }' >"$work/functions"
echo "== largest $top functions (bytes)"
tail -n "$top" "$work/functions" | tac | awk "$hex"' { s = hex($1); $1 = $2 = ""; printf "  %6d %s\n", s, substr($0, 3) }'
echo "== code by source file (bytes; functions found by their definition)"
while read -r size kind name; do
  name=${name//(anonymous namespace)::/}
  base=${name%%[(<]*}; base=${base##*[ :]}
  file=$(grep -rE "^[A-Za-z].*[ *&:]${base}\\(" "$root/src" "$root/third_party/zlib" --include='*.cpp' \
    --include='*.c' --include='*.h' 2>/dev/null | grep -v ';[[:space:]]*$' | head -1 | cut -d: -f1)
  echo "$((16#$size)) ${file:-(not-found)}"
done <"$work/functions" | awk -v r="$root/" '{ sub(r, "", $2); s[$2] += $1 } END { for (f in s) printf "  %6d %s\n", s[f], f }' | sort -rn
# Against the goals: at most 48 KiB, and at most 55% of the peer's zlib stub
# as Debian packages it; packed as the build ships it, and as linked.
peer=/usr/share/nsis/Stubs/zlib-x86-ansi
packed=$(stat -c %s "$cross/src/carrowsetup.exe" 2>/dev/null || echo 0)
unpacked=$(stat -c %s "$work/stripped.exe")
echo "== against the goals (bytes)"
awk -v p="$packed" -v u="$unpacked" -v goal=49152 -v peer="$(stat -c %s "$peer" 2>/dev/null || echo 0)" 'BEGIN {
  printf "  packed %d, unpacked %d: packing saves %d (packed/unpacked %.3f)\n", p, u, u - p, p / u
  printf "  packed/goal of %d: %.3f (%+d bytes)\n", goal, p / goal, p - goal
  if (peer) printf "  packed/peer stub of %d: %.3f (goal 0.55: %d bytes); unpacked/peer %.3f\n", peer, p / peer, peer * 0.55, u / peer
  else print "  no peer stub at '"$peer"'"
}'
