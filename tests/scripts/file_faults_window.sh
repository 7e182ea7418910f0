#!/usr/bin/env bash
# CTest labels: no-sanitizer
# The real window with hostile files under a virtual X server: CONFIG.BOT,
# HEAD_A.BIN and the window-state file as a named pipe or a link to
# /dev/zero. Each time the window opens (or, without its pictures, the
# program ends with its message) within 5 s and in under 100 MB, and the
# pipe or link is left as it was. A read-only CONFIG.BOT stays byte for byte,
# and the window says once on stderr why the settings were not saved.
# Arguments: BUILD_DIR SOURCE_DIR (as CTest gives them).
# Exit 77 (skipped) without Xvfb, xdotool or the botnim program, and in a
# sanitizer build.
set -uo pipefail
source "$(dirname "$0")/lib/window_test.sh"
build_dir=$(cd "$1" && pwd)
botnim="$build_dir/botnim"

grep -q '^BOTNIM_SANITIZE:BOOL=ON' "$build_dir/CMakeCache.txt" 2>/dev/null && skip "sanitizer build"
for tool in Xvfb xdotool; do command -v "$tool" >/dev/null || skip "$tool not found"; done
[[ -x "$botnim" ]] || skip "$botnim not built"
[[ -x /usr/bin/time ]] || skip "/usr/bin/time (package time) not found"
wt_need_images "$build_dir"
wt_start_xvfb 800x600x24
export SDL_AUDIODRIVER=dummy

describe() {
  stat -c '%F %s %a' "$1" 2>/dev/null || echo nothing
  [[ -L $1 ]] && readlink "$1"
  [[ -f $1 && ! -L $1 ]] && od -An -tx1 "$1"
  true
}
make_hostile() {  # kind path
  rm -f "$2"
  if [[ $1 == pipe ]]; then mkfifo "$2"; else ln -s /dev/zero "$2"; fi
}
peak_kb_of() { awk '/^VmHWM:/ {print $2}' "/proc/$1/status" 2>/dev/null; }

# The window must open within 5 s and in under 100 MB; it is then told to
# stop (SIGTERM, which saves as the menu's quit does) and must end.
opens_and_ends() {  # what dir
  local what=$1 dir=$2 window peak
  (cd "$dir" && exec "$botnim" >"$dir/stdout" 2>"$dir/stderr") &
  pid=$!
  wt_track "$pid"
  window=$(wt_window_of "$pid" 5)
  if [[ -z $window ]]; then
    fail "$what: no window within 5 s ($(cat "$dir/stderr"))"
    kill -KILL "$pid" 2>/dev/null
    return
  fi
  peak=$(peak_kb_of "$pid")
  ((${peak:-0} < 100 * 1024)) || fail "$what: peak memory $peak KB"
  kill -TERM "$pid"
  wt_wait_for_exit "$pid" 5
  [[ $status == 0 ]] || fail "$what: status $status after SIGTERM"
}

for kind in pipe endless; do
  # CONFIG.BOT: read as missing, and left alone at the end.
  dir="$work/config-$kind"
  wt_fast_game_dir "$dir"
  make_hostile "$kind" "$dir/CONFIG.BOT"
  before=$(describe "$dir/CONFIG.BOT")
  opens_and_ends "CONFIG.BOT as $kind" "$dir"
  [[ "$(describe "$dir/CONFIG.BOT")" == "$before" ]] || fail "CONFIG.BOT as $kind was replaced"
  grep -qF "the settings were not saved: cannot write ./CONFIG.BOT: " "$dir/stderr" ||
    fail "CONFIG.BOT as $kind: no word of the settings: $(cat "$dir/stderr")"

  # The window state: ignored, and never written through.
  dir="$work/state-$kind"
  wt_fast_game_dir "$dir"
  mkdir -p "$XDG_CONFIG_HOME/botling-nim"
  make_hostile "$kind" "$XDG_CONFIG_HOME/botling-nim/window"
  before=$(describe "$XDG_CONFIG_HOME/botling-nim/window")
  opens_and_ends "the window state as $kind" "$dir"
  [[ "$(describe "$XDG_CONFIG_HOME/botling-nim/window")" == "$before" ]] ||
    fail "the window state as $kind was replaced"
  grep -qF "the window's size is not remembered" "$dir/stderr" ||
    fail "the window state as $kind: no word of it: $(cat "$dir/stderr")"
  rm -f "$XDG_CONFIG_HOME/botling-nim/window"

  # HEAD_A.BIN (the icon's picture too): the program ends with its message.
  dir="$work/head-$kind"
  wt_fast_game_dir "$dir"
  make_hostile "$kind" "$dir/HEAD_A.BIN"
  (cd "$dir" && exec /usr/bin/time -f %M -o "$dir/peak" "$botnim" >"$dir/stdout" 2>"$dir/stderr") &
  pid=$!
  wt_track "$pid"
  wt_wait_for_exit "$pid" 5
  [[ $status == 0 ]] || fail "HEAD_A.BIN as $kind: status $status, expected 0 within 5 s"
  grep -qF "Cannot Load Necessary Files." "$dir/stdout" || fail "HEAD_A.BIN as $kind: printed $(cat "$dir/stdout")"
  grep -qF "cannot open HEAD_A.BIN" "$dir/stderr" || fail "HEAD_A.BIN as $kind: note $(cat "$dir/stderr")"
  peak=$(tail -n 1 "$dir/peak" 2>/dev/null | tr -dc 0-9)
  ((${peak:-0} < 100 * 1024)) || fail "HEAD_A.BIN as $kind: peak memory $peak KB"
done

# A read-only CONFIG.BOT: kept byte for byte (root too, for whom the mode
# does not bind), and said once.
dir="$work/read-only"
wt_fast_game_dir "$dir"
chmod 444 "$dir/CONFIG.BOT"
before=$(describe "$dir/CONFIG.BOT")
(cd "$dir" && exec "$botnim" >"$dir/stdout" 2>"$dir/stderr") &
pid=$!
wt_track "$pid"
window=$(wt_window_of "$pid" 5)
if [[ -n $window ]]; then
  # A palette change, so that there is something to save, then quit.
  xdotool key --window "$window" --delay 150 6 Escape 2>/dev/null
  wt_wait_for_exit "$pid" 10
  [[ $status == 0 ]] || fail "read-only CONFIG.BOT: status $status"
else
  fail "read-only CONFIG.BOT: no window"
  kill -KILL "$pid" 2>/dev/null
fi
[[ "$(describe "$dir/CONFIG.BOT")" == "$before" ]] || fail "read-only CONFIG.BOT changed: $(describe "$dir/CONFIG.BOT")"
said=$(grep -c "the settings were not saved: cannot write ./CONFIG.BOT: Permission denied" "$dir/stderr")
[[ $said == 1 ]] || fail "read-only CONFIG.BOT: said $said times: $(cat "$dir/stderr")"

wt_finish "the window with hostile files: all checks passed"
