# Shared by the end-to-end scenarios; sourced. The test harness sets
# CARROW_BUILD (the host build tree) and CARROW_CROSS (the Windows build tree).
set -euo pipefail
: "${CARROW_BUILD:?}" "${CARROW_CROSS:?}"
test_user=carrowtest
stub="$CARROW_CROSS/src/carrowsetup.exe"
prefix="${CARROW_WINEPREFIX:-$CARROW_BUILD/wine/prefix}"  # the Wine prefix the scenarios run in

# A fresh folder for one scenario that the Wine user may write to.
e2e_workdir() {
  local dir="$CARROW_BUILD/e2e/$1"
  rm -rf "$dir"
  mkdir -p "$dir"
  [ "$(id -u)" -eq 0 ] && chown "$test_user" "$dir"
  echo "$dir"
}

# The Windows name of a host path (Wine maps / to drive Z:).
winpath() { printf 'Z:%s' "${1//\//\\}"; }

# The host path of a Windows path on drive C of the prefix.
host_path() {
  local path=${1#[Cc]:\\}
  printf '%s/drive_c/%s' "$prefix" "${path//\\//}"
}

# The host path of the folder a variable of the Wine user's environment
# names (TEMP, APPDATA).
wine_folder() { host_path "$(run_wine cmd /c echo "%$1%" | tr -d '\r')"; }

run_wine() { "$CARROW_BUILD/wine-run" "$@"; }
driver() { run_wine "$CARROW_CROSS/tools/driver/carrow-driver.exe" "$@"; }
make_package() { "$CARROW_BUILD/tests/support/make-test-package" --stub "$stub" "$@"; }

screenshot_dir() {
  local dir="$CARROW_BUILD/screenshots"
  mkdir -p "$dir"
  [ "$(id -u)" -eq 0 ] && chown "$test_user" "$dir"
  echo "$dir"
}

fail() { echo "FAIL: $*" >&2; exit 1; }

# Waits up to $2 seconds for the test $1 to hold.
eventually() {
  local deadline=$((SECONDS + $2))
  until eval "$1"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.5
  done
}

# The uninstaller command of product $1's uninstall registration (empty
# without one).
registered_uninstaller() {
  run_wine reg query "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$1" /v UninstallString \
    /reg:32 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_SZ *//p'
}
