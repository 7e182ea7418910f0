#!/usr/bin/env bash
# How late the window's sound is: from a speaker change in the program
# (when it is due on the wall clock the window keeps pace with) to its
# samples in SDL's queue, with the sound device running and shut
# (bench/sound_latency). Three runs of 20 changes each.
#   scripts/measure-sound-latency.sh
#   MEASURE_JOBS=4 scripts/measure-sound-latency.sh   # build jobs (default 8)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$PWD/build-bench
bash scripts/install-deps.sh --bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "${MEASURE_JOBS:-8}" --target botnim-sound-latency >/dev/null
for run in 1 2 3; do
  echo "run $run:"
  "$build/bench/botnim-sound-latency" 20
done
