#!/usr/bin/env bash
# Sets up, cross-builds and runs every test of the Windows build under Wine, in a Wine prefix
# of the build's own (build-windows/wine).
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/windows/setup.sh
scripts/windows/build.sh
export WINEPREFIX=$PWD/build-windows/wine WINEDEBUG=-all
# No prompt for Wine's .NET and browser add-ons, which nothing here uses.
export WINEDLLOVERRIDES="mscoree,mshtml="
wineboot --init >/dev/null 2>&1
trap 'wineserver --kill' EXIT
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build-windows --output-on-failure --parallel "$(nproc)" --timeout 900
