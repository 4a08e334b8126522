#!/usr/bin/env bash
# Sets up, cross-builds and runs every test of the Windows build under Wine, in a Wine prefix
# of the build's own (build-windows/wine, or wine/ in the folder ZARNIC_WINDOWS_BUILD names).
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/windows/setup.sh
scripts/windows/build.sh
build=${ZARNIC_WINDOWS_BUILD:-build-windows}
export WINEPREFIX=$PWD/$build/wine WINEDEBUG=-all
# No prompt for Wine's .NET and browser add-ons, which nothing here uses.
export WINEDLLOVERRIDES="mscoree,mshtml="
# One Wine server for the whole run, started before anything else runs in the prefix (it
# refuses to start beside another): a test started just as an idle server shuts down would
# otherwise fail to start.
mkdir -p "$WINEPREFIX"
wineserver --kill 2>/dev/null || true
wineserver --persistent
trap 'wineserver --kill' EXIT
wineboot --init >/dev/null 2>&1
# The screenless platform reads the faces of one folder and, knowing no "Sans Serif", takes
# the first of them: a folder of DejaVu Sans alone gives the tests the face fontconfig gives
# the Linux ones.
fonts=$PWD/$build/fonts
mkdir -p "$fonts"
cp -u /usr/share/fonts/truetype/dejavu/DejaVuSans*.ttf "$fonts/"
export QT_QPA_PLATFORM=offscreen QT_QPA_FONTDIR=$fonts
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 900
# Two workstations on one folder: two Wine prefixes, each with a server of its own.
scripts/windows/check-workstations.sh
# The setup program, then its installation, updates and removal, each in a Wine prefix of its own.
scripts/windows/package.sh
scripts/windows/check-setup.sh
