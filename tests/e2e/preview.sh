#!/usr/bin/env bash
# carrow-build preview on its own display and prefix: the demo walked page
# by page with nothing found, at 96 and at 192 dpi (where the dialogs and the
# program's fonts grow at different rates); a project whose welcome text is
# too long for its label and names a variable that does not exist, found
# both ways at both resolutions and refused under --strict; a package
# without pages; and without Wine in PATH, a message that names the
# packages while building still works.
source "$(dirname "$0")/lib.sh"
work=$(e2e_workdir preview)
builder="$CARROW_BUILD/builder/carrow-build"
here=$(cd "$(dirname "$0")/../.." && pwd)

# Lines of the contact sheet, each of which it must hold.
expect_in_sheet() {  # SHEET TEXT...
  local sheet=$1 text
  shift
  for text in "$@"; do grep -qF -- "$text" "$sheet" || fail "$sheet does not show: $text"; done
}

mkdir -p "$work/demo"
cp -r "$here/examples/demo/"{demo.toml,license.rtf,demo.ico,payload} "$work/demo/"
cp "$CARROW_CROSS/examples/demo/demo.exe" "$work/demo/payload/"
"$builder" preview "$work/demo/demo.toml" -o "$work/demo-preview" --dpi 96,192 --strict >"$work/demo.out" ||
  fail "the demo's preview found something or did not run: $(cat "$work/demo.out")"
for page in language welcome license readme folder shortcuts ready finish removal-question uninstall leftovers; do
  [ -s "$work/demo-preview/96dpi-1-"*"-$page.png" ] || fail "the demo's preview has no picture of the $page page"
done
expect_in_sheet "$work/demo-preview/index.html" "Nothing found" '<b>welcome</b> &middot; English &middot; 96 dpi' \
  '<b>license</b> &middot; German &middot; 96 dpi' '<b>uninstall</b> &middot; German &middot; 192 dpi' 'Are you sure you want to completely remove Carrowsetup Demo 1.2?'

mkdir -p "$work/long/payload"
echo "a file" >"$work/long/payload/a.txt"
long_text="This welcome text goes on and on, far longer than the two lines its label has room for, so that its end is cut off."
cat >"$work/long/long.toml" <<TOML
[product]
name = "Long Text"
title = "Long Text 1.0"
install-folder = "<ProgramFiles>\\\\Long Text"

[wizard]
pages = ["welcome", "ready", "installing", "finish"]

[texts.english.pages.welcome]
2 = "$long_text $long_text"
6 = "Click Next to install into <NoSuchFolder> with %NoSuchSetting%."

[[files]]
source = "payload"
TOML
status=0
"$builder" preview "$work/long/long.toml" -o "$work/long-preview" --dpi 96,192 --strict >"$work/long.out" || status=$?
[ "$status" -eq 1 ] || fail "--strict exited with $status, not 1, on a text that does not fit"
for dpi in 96 192; do
  grep -q "welcome (default language, $dpi dpi): does not fit 1002: This welcome text" "$work/long.out" ||
    fail "the long text was not reported at $dpi dpi: $(cat "$work/long.out")"
done
expect_in_sheet "$work/long-preview/index.html" "6 findings." \
  "<td>welcome</td><td>default language</td><td>96</td><td>1002</td><td>does not fit</td>" \
  "<td>welcome</td><td>default language</td><td>192</td><td>1002</td><td>does not fit</td>" \
  "<td>1006</td><td>raw variable</td>" "<td>1006</td><td>folder token</td>"

mkdir -p "$work/none/payload"
echo "a file" >"$work/none/payload/a.txt"
sed -e 's/Long Text/No Pages/g' -e 's/^pages = .*/pages = []/' -e '/^\[texts/,/^6 =/d' "$work/long/long.toml" >"$work/none/none.toml"
"$builder" -q build "$work/none/none.toml" --stub "$stub" -o "$work/none/none-setup.exe" || fail "no pages: the build failed"
"$builder" preview "$work/none/none-setup.exe" -o "$work/none-preview" >"$work/none.out" ||
  fail "a package without pages did not preview: $(cat "$work/none.out")"
expect_in_sheet "$work/none-preview/index.html" "Nothing found"

# Only the builder's own folder in PATH: no wine, no Xvfb.
mkdir -p "$work/bare-path"
status=0
PATH="$work/bare-path" "$builder" preview "$work/long/long.toml" -o "$work/bare-preview" 2>"$work/bare.err" || status=$?
[ "$status" -eq 1 ] || fail "without Wine the preview exited with $status, not 1"
expect_in_sheet "$work/bare.err" "wine, wineboot, wineserver, Xvfb cannot be found in PATH" \
  "install the packages wine wine64 wine32:i386 fonts-wine xvfb"
[ ! -e "$work/bare-preview" ] || fail "without Wine the preview still made its folder"
PATH="$work/bare-path" "$builder" -q build "$work/long/long.toml" --stub "$stub" -o "$work/long/long-setup.exe" ||
  fail "without Wine in PATH the build failed too"
echo "preview: the demo walked with nothing found at 96 and 192 dpi, the long text and the raw names found (--strict: 1)," \
  "a package without pages previewed, the missing Wine named with its packages"
