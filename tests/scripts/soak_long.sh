#!/usr/bin/env bash
# CTest labels: no-sanitizer;soak
# The long soak: the whole program on a random but seeded keyboard for
# BOTNIM_SOAK_TICKS animation ticks (set it to run; a million or more is the
# long run), checking the board and the slots at every step and resident
# memory from run to run. Without BOTNIM_SOAK_TICKS it is skipped (exit 77):
# botnim_tests runs the same soak for a short stretch, and scripts/test.sh
# runs this one with a million ticks in a step of its own after the others.
# Arguments: BUILD_DIR SOURCE_DIR (as CTest gives them).
#   BOTNIM_SOAK_TICKS=1000000 BOTNIM_SOAK_SEED=7 bash tests/scripts/soak_long.sh build .
set -euo pipefail
build_dir=$1
if [[ -z "${BOTNIM_SOAK_TICKS:-}" ]]; then
  echo "soak_long: BOTNIM_SOAK_TICKS not set, skipped"
  exit 77
fi
tests="$build_dir/tests/botnim_tests"
[[ -x "$tests" ]] || { echo "soak_long: $tests not built"; exit 1; }
start=$(date +%s)
"$tests" --gtest_filter='SoakTest.*' --gtest_brief=1
echo "soak_long: $(($(date +%s) - start)) s of wall time"
