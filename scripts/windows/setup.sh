#!/usr/bin/env bash
# Installs the cross tools for the Windows build from Debian packages: mingw-w64 with the posix
# thread model, Wine to run the tests, NSIS for the setup program, and what building the
# libraries from Debian's source packages takes (dpkg-dev, the autotools, Tcl for SQLite's
# generators); then the host's own packages (scripts/setup.sh), whose Qt tools the cross build
# uses.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/setup.sh
packages=(g++-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev wine64 wine nsis
  dpkg-dev autoconf automake libtool tcl)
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
