#!/usr/bin/env bash
# Every example of docs/project-file.md, taken together as one project,
# builds into a sound package: the documentation cannot drift from the reader.
set -euo pipefail
builder=${1:?usage: doc_examples.sh CARROW_BUILD DOC}
doc=${2:?}
stub=${3:?}  # the real stub: the examples give the setup program an icon
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/payload"
echo "a payload file" > "$work/payload/a.txt"
printf '{\\rtf1\\ansi Licence\\par}\n' > "$work/license.rtf"
echo "readme" > "$work/readme.txt"
cp "$(dirname "$doc")/../examples/demo/demo.ico" "$work/"
awk '/^```toml/ { inside = 1; next } /^```/ { inside = 0 } inside' "$doc" > "$work/all.toml"
"$builder" -q build "$work/all.toml" --stub "$stub" -o "$work/all.exe"
"$builder" inspect --verify "$work/all.exe" > /dev/null
