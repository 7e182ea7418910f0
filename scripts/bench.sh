#!/usr/bin/env bash
# Builds the benchmarks in build-bench (Release) and runs them. Extra
# arguments go to the benchmark program, e.g.
#   scripts/bench.sh --benchmark_filter=Tick
# The results are also kept as JSON in build-bench/bench-results.json.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --bench
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DBOTNIM_BENCH=ON >/dev/null
cmake --build build-bench -j "$(nproc)" --target botnim_bench
echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
exec build-bench/bench/botnim_bench --benchmark_out=build-bench/bench-results.json \
  --benchmark_out_format=json "$@"
