#!/usr/bin/env bash
# Regenerates the pictures of docs/ from the current picture sources:
# docs/contact-sheet.png (all 42 pictures in the four palettes) and
# docs/board-preview.png (menu, text page and board, palette 2).
# Usage: scripts/make-docs-pictures.sh [BUILD_DIR]   (default build)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
if [ ! -x "$build/botnim-sprites" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" --target botnim-sprites -j "$(nproc)"
fi
play="$(mktemp -d)"
trap 'rm -rf "$play"' EXIT
"$build/botnim-sprites" build "$root/assets" "$play"
"$build/botnim-sprites" sheet "$play" "$root/docs/contact-sheet.png"
"$build/botnim-sprites" preview "$play" "$root/docs/board-preview.png" --palette 2 --scale 2
echo "wrote docs/contact-sheet.png and docs/board-preview.png"
