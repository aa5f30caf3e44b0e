#!/usr/bin/env bash
# Installs everything the build and the tests need on a fresh Debian machine.
# Idempotent: when every package, the zlib source and the test user are present
# it returns in well under a second.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
third_party="$root/third_party"
test_user=carrowtest

packages=(
  cmake ninja-build g++ pkg-config dpkg-dev
  g++-mingw-w64-i686-win32 g++-mingw-w64-i686-posix binutils-mingw-w64-i686
  libz-mingw-w64-dev
  wine wine64 wine32:i386 fonts-wine xvfb xauth imagemagick
  googletest zlib1g-dev libtomlplusplus-dev libcli11-dev
  clang libclang-rt-14-dev nsis python3 time zopfli osslsigncode openssl
)

sudo_if_needed() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

missing_packages() {
  local p
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$' || echo "$p"
  done
}

ensure_sources() {
  # zlib's source package comes from a deb-src entry of our own, so the
  # system's source lists stay as they are.
  local f=/etc/apt/sources.list.d/carrow-deb-src.sources
  if ! grep -rqs '^Types:.*deb-src\|^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: bookworm\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
      | sudo_if_needed tee "$f" >/dev/null
    need_update=1
  fi
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    sudo_if_needed dpkg --add-architecture i386
    need_update=1
  fi
}

ensure_packages() {
  local missing
  missing=$(missing_packages)
  [ -z "$missing" ] && [ -z "${need_update:-}" ] && return 0
  sudo_if_needed apt-get update -qq
  if [ -n "$missing" ]; then
    echo "setup: installing $(echo $missing | tr '\n' ' ')"
    sudo_if_needed env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing >/dev/null
  fi
}

# zlib's own inflate sources for the stub; the build falls back to the mingw
# static library when they cannot be had.
ensure_zlib_source() {
  [ -f "$third_party/zlib/inflate.c" ] && return 0
  mkdir -p "$third_party"
  local tmp
  tmp=$(mktemp -d)
  if (cd "$tmp" && apt-get source -qq --download-only zlib/bookworm >/dev/null 2>&1 && dpkg-source -x --skip-patches zlib_*.dsc src >/dev/null 2>&1); then
    rm -rf "$third_party/zlib"
    mv "$tmp/src" "$third_party/zlib"
  else
    echo "setup: zlib source package not available; the stub will link mingw's libz.a"
  fi
  rm -rf "$tmp"
}

# Wine runs in tests as an ordinary user: root ignores permission bits.
ensure_test_user() {
  [ "$(id -u)" -eq 0 ] || return 0
  id "$test_user" >/dev/null 2>&1 || useradd --create-home --shell /bin/bash "$test_user"
}

need_update=
ensure_sources
ensure_packages
ensure_zlib_source
ensure_test_user
