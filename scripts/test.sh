#!/usr/bin/env bash
# Sets up, builds and runs every test: the Linux build's, then the Windows build's under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 900
scripts/windows/test.sh
