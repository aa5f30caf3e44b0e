# A package of one product whose only content is one folder of files, shown
# with the ready, installing and finish pages. Sourced after lib.sh.

# A host path as a TOML string of its Windows name.
toml_text() { local path; path=$(winpath "$1"); printf '"%s"' "${path//\\/\\\\}"; }

# Builds OUT (and OUT.toml beside it) for the product NAME installed into
# FOLDER from PAYLOAD, a folder beside OUT.
build_files_package() {  # NAME FOLDER PAYLOAD OUT [PRODUCT-LINE]
  cat > "$4.toml" <<TOML
[product]
name = "$1"
install-folder = $(toml_text "$2")
uninstaller = "uninstall.exe"
${5:-}
[wizard]
pages = ["ready", "installing", "finish"]
[[files]]
source = "$(basename "$3")"
TOML
  [ "$(id -u)" -eq 0 ] && chown -R "$test_user" "$(dirname "$4")"
  "$CARROW_BUILD/builder/carrow-build" -q build "$4.toml" --stub "$stub" -o "$4" || fail "$1: the package did not build"
}
