#!/usr/bin/env bash
# A full target drive under the install worker: a file system of 256 KiB,
# mounted on the host and mapped into the prefix as drive Q:, where the
# worker's test fills the space before the install writes. Mounting needs
# root (as the build machines run); without it the test skips.
source "$(dirname "$0")/lib.sh"
work=$(e2e_workdir disk_full)
drive="$work/drive"
link="$prefix/dosdevices/q:"
tests="$CARROW_CROSS/tests/unit/carrow_unit_tests.exe"
filter='--gtest_filter=WorkerDiskFull*'

unmap() {
  rm -f "$link"
  if mountpoint -q "$drive"; then umount "$drive"; fi
}
trap unmap EXIT

mkdir -p "$drive"
owner="uid=$(id -u "$test_user"),gid=$(id -g "$test_user")"
if ! mount -t tmpfs -o "size=256k,mode=0755,$owner" tmpfs "$drive" 2>/dev/null; then
  run_wine "$tests" "$filter" | grep -i skip || true
  echo "disk full: skipped, no small file system could be mounted here"
  exit 77
fi
[ -d "$prefix/dosdevices" ] || run_wine cmd /c exit
[ -e "$link" ] && [ "$(readlink "$link")" != "$drive" ] && fail "drive Q: of the prefix is taken"
ln -sfn "$drive" "$link"

output=$(CARROW_WINE_ENV="CARROW_SMALL_DRIVE=Q:" run_wine "$tests" "$filter" 2>&1) || {
  echo "$output"
  fail "the full-drive test failed"
}
echo "$output"
grep -q '^\[  SKIPPED \]' <<<"$output" && fail "the full-drive test skipped although the drive is mapped"
grep -q '^\[  PASSED  \] [1-9][0-9]* tests\?\.' <<<"$output" || fail "the full-drive tests did not run"
echo "disk full: passed"
