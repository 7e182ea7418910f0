#!/usr/bin/env bash
# The default sound's loudness, measured as a player's meter would: the three
# shots of "ENTER wait:1500 1 3 wait:9000" (seed 1, the shipped game files)
# through ffmpeg's EBU R 128 meter must read -18 LUFS integrated within 2 LU,
# with a true peak at or below -1 dBTP; --speaker=raw keeps the quieter
# signal of before (-25.1 LUFS). Args: BUILD_DIR SOURCE_DIR. Exit 77 when
# ffmpeg is missing.
set -uo pipefail
build=$(cd "${1:?build dir}" && pwd)
replay=$build/botnim-replay
[[ -x $replay ]] || { echo "skipped: no $replay"; exit 77; }
command -v ffmpeg >/dev/null || { echo "skipped: ffmpeg is not installed"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

keys="ENTER wait:1500 1 3 wait:9000"
# Prints "INTEGRATED TRUE_PEAK" of a WAV file.
measure() {
  ffmpeg -hide_banner -nostats -i "$1" -af ebur128=peak=true -f null - 2>&1 |
    awk '/^ +I:/ { i = $2 } /^ +Peak:/ { p = $2 } END { print i, p }'
}
# Whether $1 lies within [$2, $3].
within() { awk -v x="$1" -v lo="$2" -v hi="$3" 'BEGIN { exit !(x != "" && x >= lo && x <= hi) }'; }

"$replay" --dir "$build/play" --seed 1 --keys "$keys" --wav "$work/model.wav" ||
  fail "the replay ended with status $?"
read -r integrated peak < <(measure "$work/model.wav")
echo "modelled: $integrated LUFS integrated, true peak $peak dBTP"
within "$integrated" -20 -16 || fail "the default sound measures $integrated LUFS, not -18 +/- 2"
within "$peak" -100 -1 || fail "the default sound's true peak is $peak dBTP, above -1"

"$replay" --dir "$build/play" --seed 1 --keys "$keys" --wav "$work/raw.wav" --speaker=raw ||
  fail "the raw replay ended with status $?"
read -r integrated peak < <(measure "$work/raw.wav")
echo "raw: $integrated LUFS integrated, true peak $peak dBTP"
within "$integrated" -25.6 -24.6 || fail "the raw sound measures $integrated LUFS, not -25.1"

if ((failures > 0)); then
  echo "$failures failure(s)"
  exit 1
fi
echo "the sound's loudness is as designed"
