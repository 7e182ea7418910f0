#!/usr/bin/env bash
# Writes the golden runs of tests/golden/ anew from the current build, after a
# deliberate change of what the program does or draws. Read the diff before
# committing it: every changed line is a change a player would see or hear.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
# The tests are asked for by name: play.sh and web.sh make their trees without.
cmake -S . -B "$build" -DBOTNIM_TESTS=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target botnim_tests botnim_game_files
BOTNIM_UPDATE_GOLDEN=1 "$build/tests/botnim_tests" --gtest_filter='Golden/*' --gtest_brief=1
echo
git --no-pager diff --stat -- tests/golden
echo
echo "The golden runs were written anew. Read the diff (git diff tests/golden) and make sure"
echo "every change is one you meant before you commit it."
