#!/usr/bin/env bash
# Runs one table of cases: every row_* function defined by the files in
# tests/e2e/TABLE/, each in a subshell with a work folder of its own. A row
# plants what must survive, makes its package, runs it (install and removal,
# or a cancel, or a fault) and says what must be unchanged and what must be
# gone, with the helpers of row_lib.sh. The table fails when any row fails;
# every row runs. A second argument runs only the rows whose names match it.
#   row_table.sh TABLE [PATTERN]
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/prefix_state.sh"
source "$(dirname "$0")/files_package.sh"
source "$(dirname "$0")/row_lib.sh"
table=$1
pattern=${2:-}
table_work=$(e2e_workdir "$table")
shopt -s nullglob
for rows_file in "$(dirname "$0")/$table"/*.sh; do source "$rows_file"; done

failures=0
for row_function in $(declare -F | awk '$3 ~ /^row_/ { print $3 }'); do
  name=${row_function#row_}
  [ -z "$pattern" ] || [[ $name == *$pattern* ]] || continue
  started=$SECONDS
  if (row=$table_work/$name; mkdir -p "$row"; [ "$(id -u)" -eq 0 ] && chown "$test_user" "$row"
      cd "$row" && "$row_function" && expect_kept); then
    echo "ok $name ($((SECONDS - started)) s)"
  else
    echo "FAIL $name ($((SECONDS - started)) s)"
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] || fail "$table: $failures rows failed"
echo "$table: all rows passed"
