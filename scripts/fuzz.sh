#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs each for the given number
# of seconds (default 60): the codec target (reads, then writes through SQL) on a corpus
# started from freshly written tables, then the journal reader target, then the update-list
# reader on a corpus started from a list as the supplier writes it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh fuzz
command -v clang++ >/dev/null || { echo "clang++ is not installed" >&2; exit 1; }
# The libraries get the coverage instrumentation too, so that the fuzzer sees into the engine.
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZARNIC_BUILD_FUZZ=ON -DZARNIC_BUILD_TESTS=OFF -DZARNIC_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$flags" >/dev/null
cmake --build build-fuzz --target dbf_fuzz journal_fuzz update_list_fuzz zarnic-cli
corpus=build-fuzz/corpus
if [ ! -d "$corpus" ]; then
  mkdir -p "$corpus" build-fuzz/initial
  build-fuzz/bin/zarnic-cli init build-fuzz/initial
  build-fuzz/bin/zarnic-cli sql build-fuzz/initial "INSERT INTO Cereri (IDCERERE, NUMES, DATAC, VENITM) VALUES (1, 'Ştefan', '2015-09-01', 12.5)"
  cp build-fuzz/initial/*.dbf build-fuzz/initial/*.DBF "$corpus"/ 2>/dev/null || true
fi
build-fuzz/bin/dbf_fuzz "$corpus" -max_total_time="${1:-60}" -max_len=4096
mkdir -p build-fuzz/journal-corpus
build-fuzz/bin/journal_fuzz build-fuzz/journal-corpus -max_total_time="${1:-60}" -max_len=1024 -len_control=0
mkdir -p build-fuzz/update-list-corpus
printf '[70]\nVER=9\n[71]\nVER=1.0050\n// a change\nFILE=https://host/dl/UpZarnic\nSIZE=12\nSIG=AAAA\nVER=1.0046\n[72]\n' \
  > build-fuzz/update-list-corpus/list.txt
build-fuzz/bin/update_list_fuzz build-fuzz/update-list-corpus -max_total_time="${1:-60}" -max_len=4096
