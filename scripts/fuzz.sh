#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs the codec target for the
# given number of seconds (default 60) on a corpus started from freshly written tables.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
command -v clang++ >/dev/null || { echo "clang++ is not installed" >&2; exit 1; }
flags="-fsanitize=address,undefined -fno-omit-frame-pointer"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZARNIC_BUILD_FUZZ=ON -DZARNIC_BUILD_TESTS=OFF -DZARNIC_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$flags" >/dev/null
cmake --build build-fuzz --target dbf_fuzz zarnic-cli
corpus=build-fuzz/corpus
if [ ! -d "$corpus" ]; then
  mkdir -p "$corpus" build-fuzz/initial
  build-fuzz/bin/zarnic-cli init build-fuzz/initial
  build-fuzz/bin/zarnic-cli sql build-fuzz/initial "INSERT INTO Cereri (IDCERERE, NUMES, DATAC, VENITM) VALUES (1, 'Ştefan', '2015-09-01', 12.5)"
  cp build-fuzz/initial/*.dbf build-fuzz/initial/*.DBF "$corpus"/ 2>/dev/null || true
fi
build-fuzz/bin/dbf_fuzz "$corpus" -max_total_time="${1:-60}" -max_len=4096
