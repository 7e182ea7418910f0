#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it in the build's play
# directory (which holds the image files and CONFIG.BOT).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
cd build/play
exec ../botnim "$@"
