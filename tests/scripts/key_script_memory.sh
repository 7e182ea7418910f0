#!/usr/bin/env bash
# CTest labels: no-sanitizer
# A key script of the largest size read (16 MiB) costs botnim-replay under
# 64 MB at its peak, whatever it holds: 8 million one-letter keys, named
# keys, waits, comments, one huge token, random bytes; and a script of the
# most keys a script may hold (200,000) runs in as little.
# Peak memory is /usr/bin/time's maximum resident size.
# Arguments: BUILD_DIR SOURCE_DIR. Exit 77 (skipped) without botnim-replay
# or /usr/bin/time, and in a sanitizer build (whose shadow memory is large).
set -uo pipefail
source "$(dirname "$0")/lib/window_test.sh"
build=$(cd "$1" && pwd)
replay=$build/botnim-replay
grep -q '^BOTNIM_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null && skip "sanitizer build"
[[ -x $replay ]] || skip "$replay not built"
[[ -x /usr/bin/time ]] || skip "/usr/bin/time (package time) not found"
wt_need_images "$build"
game=$work/game
wt_fast_game_dir "$game"

size=$((16 * 1024 * 1024))
script=$work/script.keys
# name | the bytes (cut to 16 MiB)
while IFS='|' read -r name make; do
  [[ -n $name ]] || continue
  eval "$make" | head -c "$size" >"$script"
  /usr/bin/time -f %M -o "$work/peak" "$replay" --dir "$game" --keys-file "$script" --seed 1 \
    --max-ms 2000 >/dev/null 2>"$work/err"
  peak=$(tail -n1 "$work/peak")
  echo "$name: $(stat -c %s "$script") bytes, peak $peak KB"
  ((peak < 64 * 1024)) || fail "$name: peak memory $peak KB"
done <<'CASES'
one-letter keys|yes 6 | tr '\n' ' '
named keys|yes ESC | tr '\n' ' '
waits|yes wait:1
comments|yes '# a comment line'
one huge token|tr '\0' x </dev/zero
random bytes|head -c 16777216 /dev/urandom
the most keys|yes 6 | head -n 200000 | tr '\n' ' '
CASES
yes 6 | head -n 200001 >"$script"
"$replay" --dir "$game" --keys-file "$script" --seed 1 >/dev/null 2>"$work/err" &&
  fail "a script of 200,001 keys was taken"
grep -q "more than 200000 keys" "$work/err" || fail "too many keys: stderr says $(cat "$work/err")"

wt_finish "key scripts of 16 MiB: all under 64 MB"
