#!/usr/bin/env bash
# CTest labels: no-sanitizer
# --wav streams: a two-hour run (the menu left waiting) to /dev/null peaks at
# about the memory of a one-minute run, where keeping the samples needed
# 1.3 GB. Peak memory by /usr/bin/time; the sanitizers' own memory would
# drown the figure, so the sanitizer build skips it.
# Arguments: BUILD_DIR SOURCE_DIR (as CTest gives them).
set -uo pipefail
build=$(cd "${1:?build dir}" && pwd)
replay="$build/botnim-replay"
[[ -x "$replay" ]] || { echo "skipped: no $replay"; exit 77; }
images=("$build"/play/*.BIN)
((${#images[@]} == 42)) || { echo "skipped: the 42 image files are not in $build/play"; exit 77; }
[[ -x /usr/bin/time ]] || { echo "skipped: /usr/bin/time (package time) not found"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/game"
cp "${images[@]}" "$work/game/"

peak_kb() {  # wait_ms
  /usr/bin/time -f %M -o "$work/peak" "$replay" --dir "$work/game" --keys "wait:$1 ESC" \
    --wav /dev/null >/dev/null 2>"$work/err" || { echo "FAIL: the run failed: $(cat "$work/err")" >&2; return 1; }
  tail -n 1 "$work/peak" | tr -dc 0-9
}
minute=$(peak_kb 60000) || exit 1
two_hours=$(peak_kb 7200000) || exit 1
echo "peak memory with --wav /dev/null: one minute ${minute} KB, two hours ${two_hours} KB"
# Two hours of samples are 690 MB; flat means within a few MB of the minute.
if ((two_hours > minute + 8 * 1024)); then
  echo "FAIL: the two-hour run grew by $((two_hours - minute)) KB"
  exit 1
fi
echo "--wav memory stays flat"
