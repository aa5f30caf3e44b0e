#!/usr/bin/env bash
# Every test of the unit program runs under one of the ctest entries: each
# test's full name must start with a listed suite name, as the entries'
# filters do. A test no entry selects would pass unseen.
#   suites_listed.sh EMULATOR TEST_PROGRAM SUITE...
set -euo pipefail
emulator=$1 program=$2
shift 2
unlisted=0
suite=
while IFS= read -r line; do
  line=${line%$'\r'}
  case "$line" in
    "  "*) ;;
    *.) suite=${line%.}; continue ;;
    *) continue ;;
  esac
  name="$suite.${line#  }"
  name=${name%%  #*}
  listed=
  for prefix in "$@"; do [[ $name == "$prefix"* ]] && { listed=1; break; }; done
  [ -n "$listed" ] || { echo "no ctest entry runs $name"; unlisted=$((unlisted + 1)); }
done < <("$emulator" "$program" --gtest_list_tests)
[ "$unlisted" -eq 0 ] || exit 1
echo "every test is run by a listed suite"
