#!/usr/bin/env bash
# Installs every build, test and benchmark dependency from Debian packages; with "fuzz",
# also clang and its libFuzzer runtime for scripts/fuzz.sh (nothing else needs clang).
# Idempotent: packages already present are not asked for again.
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-qpa-plugins qt6-l10n-tools libgl-dev
  libsqlite3-dev zlib1g-dev libzip-dev libpugixml-dev libsodium-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  python3 python3-dbf xvfb xauth sqlite3 curl
  libreoffice-writer-nogui libreoffice-calc-nogui python3-openpyxl poppler-utils xdg-utils libfile-mimeinfo-perl shared-mime-info desktop-file-utils
)
if [ "${1:-}" = fuzz ]; then
  packages+=(clang libclang-rt-14-dev)
fi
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
