#!/usr/bin/env bash
# Damaged and hostile input never crashes or hangs the program: a real
# package cut at many lengths (a partial download) and changed in single
# bytes in every region, copies with a matching checksum whose archive header,
# entry area or script lie, and install logs that were edited or written by
# someone else. Every case has a time limit and one outcome:
#   damaged  "The installer file is damaged!" (caption Carrowsetup, stop icon)
#   refused  the system declines to start the file (not a program any more)
#   quiet    the program ends by itself without a word
#   finish   the wizard runs through to its finish page
source "$(dirname "$0")/lib.sh"
work=$(e2e_workdir hostile_input)
builder="$CARROW_BUILD/builder/carrow-build"
variants="python3 $(dirname "$0")/package_variants.py"
product="Carrow Hostile"
caption="$product Setup"
uninstall_key="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$product"
limit=20  # seconds for each wait of a case

mkdir -p "$work/payload/docs"
printf 'Read me\n' >"$work/payload/readme.txt"
for i in $(seq 1 200); do printf 'line %d of a compressible file\n' "$i"; done >"$work/payload/docs/notes.txt"
head -c 4096 /dev/zero | tr '\0' 'x' >"$work/payload/docs/plain.bin"
target=$(winpath "$work/Installed")
cat >"$work/project.toml" <<TOML
[product]
name = "$product"
install-folder = "${target//\\/\\\\}"
uninstaller = "uninstall.exe"

[wizard]
pages = ["installing", "finish"]

[[files]]
source = "payload"
TOML
"$builder" -q build "$work/project.toml" --stub "$stub" -o "$work/setup.exe" || fail "the package did not build"
"$builder" inspect --json "$work/setup.exe" >"$work/inspect.json" || fail "the package does not inspect cleanly"
declare -A at
while read -r name offset; do at[$name]=$offset; done < <($variants regions "$work/setup.exe" "$work/inspect.json")
record_count=$(python3 -c 'import json,sys; print(len(json.load(open(sys.argv[1]))["records"]))' "$work/inspect.json")
archive=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["header"]["archive-offset"])' "$work/inspect.json")

# name | how the copy is made | outcome
# The boot checks its own code, constants and the small import table the
# system binds before anything else; not here: the few instructions that run
# before that check and compute it. A function name changed in that table:
# Windows refuses to start the file; Wine binds a stand-in and starts it,
# and the boot's check reports it.
cases=(
  "cut-dos-header|cut 30|refused"
  "cut-pe-headers|cut $((at[pe_machine] + 20))|refused"
  "cut-boot-code|cut $((at[boot_code]))|refused"
  "cut-packed-program|cut $((at[packed_program]))|refused"
  "cut-stub-end|cut $((archive - 1))|damaged"
  "cut-archive-header|cut $((archive + 6))|damaged"
  "cut-entry-area|cut $((at[entry_area]))|damaged"
  "cut-script-prefix|cut $((at[script_prefix]))|damaged"
  "cut-script-stream|cut $((at[script_stream]))|damaged"
  "cut-last-byte|cut $((at[file_size] - 1))|damaged"
  "flip-dos-magic|flip ${at[dos_magic]}|refused"
  "flip-archive-offset|flip ${at[archive_offset_high]}|damaged"
  "flip-script-size|flip ${at[script_size_high]}|damaged"
  "flip-checksum|flip ${at[checksum]}|damaged"
  "flip-pe-machine|flip ${at[pe_machine]}|refused"
  "flip-pe-time-stamp|flip ${at[pe_time_stamp]}|damaged"
  "flip-packed-record|flip ${at[packed_record]}|damaged"
  "flip-boot-code|flip ${at[boot_code]}|damaged"
  "flip-boot-code-start|flip ${at[boot_code_start]}|damaged"
  "flip-import-time-stamp|flip ${at[import_time_stamp]}|damaged"
  "flip-import-name|flip ${at[import_name]}|damaged"
  "flip-constant-data|flip ${at[constant_data]}|damaged"
  "flip-resources|flip ${at[resources]}|damaged"
  "flip-packed-program|flip ${at[packed_program]}|damaged"
  "flip-archive-header|flip ${at[archive_header]}|damaged"
  "flip-entry-area|flip ${at[entry_area]}|damaged"
  "flip-script-prefix|flip ${at[script_prefix]}|damaged"
  "flip-script-stream|flip ${at[script_stream]}|damaged"
  "flip-last-byte|flip ${at[last_byte]}|damaged"
  # A matching checksum over lying lengths.
  "script-offset-past-file|put32 ${at[script_offset_field]} 0x7fff0000|damaged"
  "first-entry-past-script|put32 ${at[first_entry_offset_field]} $((at[script_end] + 1))|damaged"
  "group-end-past-script|put32 ${at[group_end_field]} 0x7fffffff|damaged"
  "group-end-inside-header|put32 ${at[group_end_field]} 14|damaged"
  "first-record-past-end|grow-record 0|quiet"
  "last-record-past-end|grow-record $((record_count - 1))|finish"
)

outcome_steps() {  # OUTCOME
  case $1 in
    damaged) echo wait-message-box $limit expect-message-box Carrowsetup "'The installer file is damaged!'" stop \
      press 1 wait-exit 0 $limit ;;
    quiet) echo wait-exit 0 $limit ;;
    finish) echo wait-window "'$caption'" "'#32770'" $limit wait-text 1001 "'Setup complete'" $limit \
      select-frame click 1012 wait-exit 0 $limit ;;
  esac
}

failures=0
run_case() {  # NAME OUTCOME
  local file="$work/$1.exe" output started=$SECONDS
  if [ "$2" = refused ]; then
    output=$(driver launch "$(winpath "$file")" "" wait-exit 0 $limit 2>&1) &&
      { echo "FAIL $1: the system started the file"; return 1; }
    grep -q "cannot start" <<<"$output" || { echo "FAIL $1: $output"; return 1; }
  else
    local steps
    eval "steps=($(outcome_steps "$2"))"
    output=$(driver launch "$(winpath "$file")" "" "${steps[@]}" 2>&1) || { echo "FAIL $1 ($2): $output"; return 1; }
  fi
  echo "ok $1: $2 ($((SECONDS - started)) s)"
}

for row in "${cases[@]}"; do
  IFS='|' read -r name how outcome <<<"$row"
  read -r -a make <<<"$how"
  $variants "${make[0]}" "$work/setup.exe" "${make[@]:1}" "$work/$name.exe" || fail "$name: no copy made"
done
[ "$(id -u)" -eq 0 ] && chown -R "$test_user" "$work"
trap 'run_wine reg delete "$uninstall_key" /f /reg:32 >/dev/null 2>&1 || true' EXIT
for row in "${cases[@]}"; do
  IFS='|' read -r name how outcome <<<"$row"
  run_case "$name" "$outcome" || failures=$((failures + 1))
done

source "$(dirname "$0")/hostile_logs.sh"
[ "$failures" -eq 0 ] || fail "$failures hostile input cases failed"
echo "hostile input: all cases passed"
