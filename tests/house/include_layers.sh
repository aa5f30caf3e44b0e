#!/usr/bin/env bash
# The rooms of src/ are layers: a file includes only its own room and the
# rooms below it, and the builder only format/ and readers/. Fails with every
# include that runs upward.
#   include_layers.sh [SOURCE_ROOT]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
layers=(format readers frame package engine uninstall wizard program)
declare -A rank
for i in "${!layers[@]}"; do rank[${layers[$i]}]=$i; done
upward=0

# Reports the includes of the files in $1 whose room ranks above $2.
check_files() {  # FOLDER HIGHEST_RANK WHO
  local file line room
  while IFS=: read -r file line room; do
    [ -n "${rank[$room]+set}" ] || continue
    if [ "${rank[$room]}" -gt "$2" ]; then
      echo "$3 ${file#$root/}:$line includes $room/"
      upward=$((upward + 1))
    fi
  done < <(grep -rnoE '^#include "[a-z_]+/' "$1" --include='*.cpp' --include='*.h' |
           sed -E 's/#include "([a-z_]+)\//\1/')
}

for room in "${layers[@]}"; do
  [ -d "$root/src/$room" ] || { echo "no room src/$room"; upward=$((upward + 1)); continue; }
  check_files "$root/src/$room" "${rank[$room]}" "$room:"
done
check_files "$root/builder" "${rank[readers]}" "builder:"
[ "$upward" -eq 0 ] || { echo "$upward includes run upward"; exit 1; }
echo "every include runs down the layers: ${layers[*]}"
