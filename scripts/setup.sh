#!/usr/bin/env bash
# Installs every build, test and benchmark dependency from Debian packages; with "fuzz",
# also clang and its libFuzzer runtime for scripts/fuzz.sh (nothing else needs clang); with
# "windows", the cross tools of scripts/windows/ (mingw-w64 with the posix thread model, Wine
# to run the tests, NSIS for the setup program, and dpkg-dev, the autotools and Tcl, which
# building the libraries from Debian's source packages takes).
# Idempotent: packages already present are not asked for again.
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-qpa-plugins qt6-l10n-tools libgl-dev
  libsqlite3-dev zlib1g-dev libzip-dev libpugixml-dev libsodium-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  python3 python3-dbf xvfb xauth openbox x11-utils sqlite3 curl pigz
  libreoffice-writer-nogui libreoffice-calc-nogui python3-openpyxl poppler-utils xdg-utils libfile-mimeinfo-perl shared-mime-info desktop-file-utils
)
case "${1:-}" in
  fuzz) packages+=(clang libclang-rt-14-dev) ;;
  windows)
    packages+=(g++-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev wine64 wine nsis
      dpkg-dev autoconf automake libtool tcl) ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq "${missing[@]}"
fi
