#!/usr/bin/env bash
# CTest labels: no-sanitizer
# The programs' messages give the reason and never hand the terminal a raw
# control byte:
# - the window under `ulimit -n 5` and `-n 7` says "Too many open files"
#   (status 1) instead of "Program Requires CGA Graphics." or "Cannot Load
#   Necessary Files."; under `-n 16` it opens;
# - HEAD_A.BIN as a directory: the note says "Is a directory";
# - --dir, --record and --keys-file naming paths with ESC and newline bytes:
#   one line each, those bytes shown as \x1b and \x0a;
# - botnim-replay over a CONFIG.BOT it cannot save says so (status 0).
# Arguments: BUILD_DIR SOURCE_DIR. Exit 77 (skipped) without Xvfb or the
# programs, and in a sanitizer build.
set -uo pipefail
source "$(dirname "$0")/lib/window_test.sh"
build=$(cd "$1" && pwd)
botnim=$build/botnim
replay=$build/botnim-replay

grep -q '^BOTNIM_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null && skip "sanitizer build"
command -v Xvfb >/dev/null || skip "Xvfb not found"
[[ -x $botnim && -x $replay ]] || skip "the programs were not built"
wt_need_images "$build"
wt_start_xvfb 800x600x24
export SDL_AUDIODRIVER=dummy
game=$work/game
wt_fast_game_dir "$game"

for limit in 5 7; do
  # (Redirected first: under the limit the shell could open no file.)
  timeout 10 bash -c 'cd "$1" && ulimit -n "$2" && exec "$3"' sh "$game" "$limit" "$botnim" \
    >"$work/out" 2>"$work/err"
  status=$?
  [[ $status == 1 ]] || fail "ulimit -n $limit: status $status"
  grep -q "Too many open files" "$work/err" || fail "ulimit -n $limit: stderr says $(cat "$work/err")"
  grep -q "CGA\|Necessary" "$work/out" && fail "ulimit -n $limit: the game said $(cat "$work/out")"
done
(cd "$game" && ulimit -n 16 && exec "$botnim") >"$work/out" 2>"$work/err" &
pid=$!
wt_track "$pid"
[[ -n $(wt_window_of "$pid" 10) ]] || fail "ulimit -n 16: no window ($(cat "$work/err"))"
kill -TERM "$pid"
wt_wait_for_exit "$pid" 10

dir=$work/head-dir
wt_fast_game_dir "$dir"
rm "$dir/HEAD_A.BIN"
mkdir "$dir/HEAD_A.BIN"
(cd "$dir" && exec timeout 10 "$botnim" >"$work/out" 2>"$work/err")
grep -q "cannot open HEAD_A.BIN in .*: Is a directory" "$work/err" ||
  fail "HEAD_A.BIN as a directory: the note says $(cat "$work/err")"

# Paths with an escape sequence and a line break in them.
odd=$work/$'a\e[31mb\nc'
one_quoted_line() {  # what
  local lines
  lines=$(grep -c '' "$work/err")
  grep -q $'\e' "$work/err" && fail "$1: a raw ESC byte reached the terminal"
  grep -qF 'a\x1b[31mb\x0ac' "$work/err" || fail "$1: the path is not shown quoted: $(head -n2 "$work/err")"
  [[ $(head -n1 "$work/err") == *'\x0ac'* ]] || fail "$1: the message is cut by a raw line break"
  ((lines >= 1)) || fail "$1: nothing said"
}
"$botnim" --dir "$odd" >/dev/null 2>"$work/err"
one_quoted_line "--dir"
(cd "$game" && "$botnim" --record "$odd/x.keys" >/dev/null 2>"$work/err")
one_quoted_line "--record"
"$replay" --keys-file "$odd" >/dev/null 2>"$work/err"
one_quoted_line "--keys-file"

# The replay over a CONFIG.BOT that cannot be saved (a directory): said.
dir=$work/config-dir
wt_fast_game_dir "$dir"
rm "$dir/CONFIG.BOT"
mkdir "$dir/CONFIG.BOT"
"$replay" --dir "$dir" --keys "ESC" --seed 1 >/dev/null 2>"$work/err"
status=$?
[[ $status == 0 ]] || fail "the replay over a CONFIG.BOT directory: status $status"
grep -q "the settings were not saved: .*CONFIG.BOT" "$work/err" ||
  fail "the replay did not say the settings were not saved: $(cat "$work/err")"

wt_finish "messages with reasons: all checks passed"
