#!/usr/bin/env bash
# Cross-builds the Windows program (Zarnic.exe, UpGrade.exe, zarnic-cli.exe) and its tests
# into build-windows/ (or the folder ZARNIC_WINDOWS_BUILD names), with the libraries of
# scripts/windows/deps.sh; its bin/ then holds every DLL and Qt plugin the programs load, so
# it is a complete portable installation.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${ZARNIC_WINDOWS_BUILD:-build-windows}
mkdir -p "$build"
scripts/windows/deps.sh "$build/libraries.txt"
mapfile -t libraries <"$build/libraries.txt"
prefix_path=$(IFS=';'; echo "${libraries[*]}")
pkg_config_dirs=$(printf '%s/lib/pkgconfig:' "${libraries[@]}")
PKG_CONFIG_LIBDIR=${pkg_config_dirs%:} PKG_CONFIG_PATH='' cmake -S . -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" \
  -DCMAKE_TOOLCHAIN_FILE=scripts/windows/toolchain.cmake \
  -DCMAKE_PREFIX_PATH="$prefix_path" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$PWD/scripts/windows/wine-run" \
  -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST \
  -DZARNIC_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)"
scripts/windows/deploy.sh "$build/bin" "${libraries[@]}"
