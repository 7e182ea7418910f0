#!/usr/bin/env bash
# Installs what is missing, builds the project twice (normal, and with
# AddressSanitizer and UndefinedBehaviorSanitizer), both with warnings as
# errors, builds the fuzz targets with clang, and runs every test.
# Benchmarks are built by scripts/bench.sh alone.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --test

jobs=$(nproc)
common=(-DBOTNIM_WERROR=ON -DBOTNIM_BENCH=OFF -DBOTNIM_TESTS=ON)
echo "== building (normal, sanitizers, fuzz targets) =="
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "${common[@]}" >/dev/null
cmake --build build -j "$jobs"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DBOTNIM_SANITIZE=ON "${common[@]}" >/dev/null
cmake --build build-asan -j "$jobs"
CC=clang CXX=clang++ cmake -S . -B build/fuzz-build -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBOTNIM_FUZZ=ON -DBOTNIM_TESTS=OFF -DBOTNIM_WITH_SDL=OFF "${common[@]}" >/dev/null
cmake --build build/fuzz-build -j "$jobs"

echo "== tests =="
ctest --test-dir build --output-on-failure -j "$jobs"
echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer =="
ctest --test-dir build-asan --output-on-failure -j "$jobs" -LE no-sanitizer

# The web page: its own build with emscripten, tests in a headless browser.
echo "== the web page in a browser =="
bash scripts/web.sh test
