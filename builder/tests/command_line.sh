#!/usr/bin/env bash
# The builder's command line as a CI job meets it: usage errors end with 1
# like every error, a misspelt command names the nearest one, and a build
# stopped by a signal leaves no part of its package behind.
set -euo pipefail
builder=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir payload
echo hello > payload/a.txt
printf '[product]\nname = "Demo"\n[[files]]\nsource = "payload"\n' > demo.toml
failures=0

# expect_exit CODE EXPECTED_OUTPUT_PART -- COMMAND...
expect_exit() {
  local code=$1 part=$2
  shift 3
  local out status=0
  out=$("$@" 2>&1) || status=$?
  if [ "$status" != "$code" ] || [[ "$out" != *"$part"* ]]; then
    echo "FAIL: $* gave $status (want $code) and: $out (want: $part)"
    failures=$((failures + 1))
  fi
}

expect_exit 1 "unknown command 'biuld'; did you mean 'build'?" -- "$builder" biuld demo.toml
expect_exit 1 "project is required" -- "$builder" build
expect_exit 1 "was not expected: --bogus" -- "$builder" build demo.toml --bogus
expect_exit 1 "" -- "$builder" build demo.toml -j 0
expect_exit 1 "-D takes NAME=VALUE, not 'VERSION'" -- "$builder" build -D VERSION demo.toml
expect_exit 0 "carrow-build" -- "$builder" --help
expect_exit 0 "demo-setup.exe" -- "$builder" build -D VERSION=1 demo.toml

# A build long enough to be stopped while it compresses.
head -c $((96 << 20)) /dev/urandom > payload/noise.bin
for signal in INT TERM; do
  "$builder" -q build -j 1 demo.toml -o stopped.exe &
  pid=$!
  while kill -0 "$pid" 2>/dev/null && ! compgen -G 'stopped.exe.part-*' >/dev/null; do sleep 0.02; done
  kill -s "$signal" "$pid" 2>/dev/null || true
  wait "$pid" || true
  if compgen -G 'stopped.exe*' >/dev/null; then
    echo "FAIL: SIG$signal left $(ls stopped.exe*)"
    failures=$((failures + 1))
  fi
done
[ "$failures" = 0 ]
