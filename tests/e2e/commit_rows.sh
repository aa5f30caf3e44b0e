# The package the commit's rows share; sourced by tests/e2e/trust/commit.sh
# and tests/e2e/faults/commit.sh.

# $row/setup.exe: the product NAME titled TITLE (NAME when not given) in
# <ProgramFiles>\TITLE, with an uninstaller and one file.
build_product_package() {  # NAME [TITLE]
  local title=${2:-$1}
  mkdir -p payload
  echo ours >payload/readme.txt
  build_row_package <<TOML
[product]
name = "$1"
title = "$title"
install-folder = "<ProgramFiles>\\\\$title"
uninstaller = "uninstall.exe"
[wizard]
pages = ["installing", "finish"]
[[files]]
source = "payload"
TOML
}
