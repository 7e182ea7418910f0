#!/usr/bin/env bash
# Every way the window can end keeps the player's settings and the
# recording, in real X servers started here:
# - SIGHUP (a closed terminal) ends the game as SIGTERM does, status 0;
# - stderr on a pipe nobody reads any more, then F12 (whose message fails
#   to write), then SIGTERM: the game goes on and ends as usual;
# - the X server killed at the menu: one line, status 1;
# each after the palette was changed, so CONFIG.BOT must hold the new one
# and the recording must replay to the same settings. SIGKILL in the middle
# of a game leaves a recording that replays every key read so far. Bad
# --record paths fail with status 2 before any window opens.
#
# CTest labels: no-sanitizer
# (The window runs the system's X11 libraries, whose own allocations the
# leak checker would report.)
#
# Usage: window_endings.sh BUILD_DIR SOURCE_DIR. Exit 77 (skipped) when Xvfb,
# openbox, xdotool or botnim is missing.
set -uo pipefail
source "$(dirname "$0")/lib/window_test.sh"

build=$(cd "$1" && pwd)
botnim=$build/botnim
replay=$build/botnim-replay

for tool in Xvfb openbox xdotool xprop; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
[[ -x $botnim ]] || skip "$botnim was not built (BOTNIM_WITH_SDL off?)"
[[ -x $replay ]] || skip "$replay was not built"
wt_need_images "$build"

wt_start_xvfb 1024x768x24
wt_start_window_manager
shared_display=$DISPLAY

# An X server of its own, with its window manager, for the case that kills
# it; sets $x_pid and DISPLAY.
start_own_xvfb() {
  mkdir -p "$work/own-x"
  x_start_server 1024x768x24 "$work/own-x" || fail "the second X server: $x_error"
  x_pid=$x_server_pid
  wt_track "$x_pid"
  x_start_window_manager "$work/own-x" || fail "the second X server's window manager: $x_error"
  wt_track "$x_wm_pid"
}

config_of() { od -An -tx1 "$1/CONFIG.BOT" | tr -s ' '; }
# The palette after one press of "6" on the fast game directory's palette 2.
changed_config=" 01 00 03 00 3b 00"

# Starts botnim on game directory $1 recording to $2 with stderr to $3
# (default: a file); sets $game_pid and $window once the menu is up.
start_game() {
  local err=${3:-$1/stderr.txt}
  (exec env SDL_AUDIODRIVER=dummy "$botnim" --dir "$1" --record "$2" 2>"$err" >/dev/null) &
  game_pid=$!
  wt_track "$game_pid"
  window=$(wt_window_of "$game_pid" 20)
  [[ -n $window ]] || {
    fail "no window appeared for $1"
    return 1
  }
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  # The menu has been drawn once the settings were read and recorded.
  wt_wait_until 20 grep -q '^settings:' "$2" || fail "the recording never named the settings"
}
key() { xdotool key --window "$window" "$@"; }
keys_in() { grep -c '^wait:[0-9 wait:]* [^ w]' "$1"; }
holds_keys() { [[ $(keys_in "$1") == "$2" ]]; }

# Replays recording $1 in a fresh directory whose CONFIG.BOT says palette 0:
# it must read the key recorded, draw the end screen saved beside the
# recording ($2) byte for byte (the same writer draws both), however the
# window ended, and leave that CONFIG.BOT as it was.
check_replay() {
  local dir
  dir=$work/replay-$(basename "$1")
  wt_fast_game_dir "$dir"
  printf '\x01\x00\x00\x00\x3b\x00' >"$dir/CONFIG.BOT"
  "$replay" --dir "$dir" --keys-file "$1" --png "$dir/end.png" --trace "$dir/trace.txt" \
    >/dev/null 2>&1 || fail "$1 did not replay"
  [[ $(awk '$2 == "key"' "$dir/trace.txt" | wc -l) == 1 ]] || fail "the replay of $1 read other keys"
  grep -q "palette 3" "$dir/trace.txt" || fail "the replay of $1 did not start from palette 2"
  cmp -s "$dir/end.png" "$2" || fail "the replay of $1 draws another end screen than $2"
  [[ $(config_of "$dir") == " 01 00 00 00 3b 00" ]] || fail "the replay of $1 wrote CONFIG.BOT"
}

# --- Endings that must save: each after one palette change. ---------------------
for ending in hangup broken-stderr x-server-killed; do
  game=$work/$ending
  wt_fast_game_dir "$game"
  recording=$work/$ending.keys
  export DISPLAY=$shared_display
  [[ $ending == x-server-killed ]] && start_own_xvfb
  if [[ $ending == broken-stderr ]]; then
    # A pipe whose reader has gone: every write to it fails (EPIPE).
    exec 4> >(exit 0)
    sleep 0.2
    start_game "$game" "$recording" /dev/fd/4 || continue
  else
    start_game "$game" "$recording" || continue
  fi
  key 6
  wt_wait_until 10 holds_keys "$recording" 1 || fail "$ending: the key was not recorded"
  case $ending in
    hangup) kill -HUP "$game_pid" ;;
    broken-stderr)
      key F12 # its "screenshot saved" line cannot be written
      wt_wait_until 5 test -e "$game/botnim-0001.png" || fail "$ending: F12 took no screenshot"
      sleep 0.5
      wt_is_gone "$game_pid" && fail "$ending: botnim died writing to a closed stderr"
      kill -TERM "$game_pid"
      ;;
    # Once the menu is back: a key read in a stretch where the program does
    # not look at the keyboard is taken off a cut recording again
    # (window_x_loss_end_screen.sh).
    x-server-killed) sleep 0.5 && kill -TERM "$x_pid" ;;
  esac
  wt_wait_for_exit "$game_pid" 10
  [[ $ending == broken-stderr ]] && exec 4>&-
  want_status=0
  [[ $ending == x-server-killed ]] && want_status=1
  [[ $status == "$want_status" ]] || fail "$ending: status $status, not $want_status"
  [[ $(config_of "$game") == "$changed_config" ]] ||
    fail "$ending: CONFIG.BOT is$(config_of "$game"), not$changed_config"
  [[ $(keys_in "$recording") == 1 ]] || fail "$ending: the recording holds $(keys_in "$recording") keys"
  [[ -s $work/$ending.png ]] || fail "$ending: no end screen beside the recording"
  check_replay "$recording" "$work/$ending.png"
  if [[ $ending == x-server-killed ]]; then
    lines=$(wc -l <"$game/stderr.txt")
    if [[ $lines != 1 ]] || ! grep -q "connection to the X server was lost" "$game/stderr.txt"; then
      fail "$ending: stderr says: $(cat "$game/stderr.txt")"
    fi
  fi
done
export DISPLAY=$shared_display

# --- SIGKILL in the middle of a game. ---------------------------------------------
game=$work/killed
wt_fast_game_dir "$game"
start_game "$game" "$work/killed.keys"
for k in 6 Return 1 7; do
  key "$k"
  sleep 0.4
done
wt_wait_until 10 holds_keys "$work/killed.keys" 4 || fail "SIGKILL: the keys were not all recorded"
kill -KILL "$game_pid"
wt_wait_for_exit "$game_pid" 10
dir=$work/killed-replay
wt_fast_game_dir "$dir"
"$replay" --dir "$dir" --keys-file "$work/killed.keys" --trace "$dir/trace.txt" >/dev/null 2>&1 ||
  fail "the killed game's recording did not replay"
read_codes=$(awk '$2 == "key"' "$dir/trace.txt" | wc -l)
[[ $read_codes == 4 ]] || fail "the killed game's replay read $read_codes codes, not 4"

# --- A recording that cannot grow any more (the file size limit, as a full
# disk would): said once, the game goes on, status 1. ------------------------------
game=$work/limited
wt_fast_game_dir "$game"
(ulimit -f 1 && exec env SDL_AUDIODRIVER=dummy "$botnim" --dir "$game" --record "$work/limited.keys" \
  2>"$game/stderr.txt" >/dev/null) &
game_pid=$!
wt_track "$game_pid"
window=$(wt_window_of "$game_pid" 20)
xdotool windowfocus --sync "$window" 2>/dev/null || true
wt_wait_until 20 grep -q '^settings:' "$work/limited.keys" || fail "the limited recording did not start"
cannot_write() { [[ $(grep -c "cannot write the recording" "$game/stderr.txt") == "$1" ]]; }
for ((round = 0; round < 60; round++)); do  # 1 KiB: some 30 keys
  key 7 # the sound on and off, at the menu
  sleep 0.15
  cannot_write 1 && break
done
cannot_write 1 || fail "a failed recording write was not said: $(cat "$game/stderr.txt")"
key 7 7
sleep 0.5
wt_is_gone "$game_pid" && fail "the game ended when its recording could not be written"
cannot_write 1 || fail "the failed recording was said $(grep -c "cannot write the recording" "$game/stderr.txt") times"
kill -TERM "$game_pid"
wt_wait_for_exit "$game_pid" 10
[[ $status == 1 ]] || fail "the limited recording's game ended with status $status, not 1"
# What the limit let through is whole lines, and replays.
dir=$work/limited-replay
wt_fast_game_dir "$dir"
"$replay" --dir "$dir" --keys-file "$work/limited.keys" --trace "$dir/trace.txt" >/dev/null 2>"$dir/err" ||
  fail "the limited recording does not replay: $(cat "$dir/err")"
[[ $(tail -c1 "$work/limited.keys" | od -An -c | tr -d ' ') == '\n' ]] ||
  fail "the limited recording ends in part of a line: $(tail -c 20 "$work/limited.keys")"

# --- Bad --record paths: status 2, the reason, no window. ---------------------------
game=$work/bad
wt_fast_game_dir "$game"
mkdir -p "$work/a-directory" "$work/read-only"
mkfifo "$work/a-fifo"
touch "$work/a-file"
ln -s "$game/HEAD_A.BIN" "$work/head-link.keys"
bad_record() { # $1: the --record value, $2: part of the message, [$3: a command prefix]
  local prefix=${3:-}
  SECONDS=0
  # shellcheck disable=SC2086
  rm -rf "$work/bad-config"
  (cd "$work" && exec $prefix env SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME="$work/bad-config" \
    "$botnim" --dir "$game" --record "$1" >"$work/bad-out.txt" 2>"$work/bad.txt") &
  local pid=$!
  wt_track "$pid"
  wt_wait_for_exit "$pid" 5
  [[ $status == 2 ]] || fail "--record $1: status $status, not 2"
  grep -q -- "$2" "$work/bad.txt" || fail "--record $1: stderr says $(head -n1 "$work/bad.txt")"
  # A window that opened would have left its size in the window-state file.
  [[ ! -e $work/bad-config ]] || fail "--record $1: a window opened"
  [[ ! -s $work/bad-out.txt ]] || fail "--record $1: the game printed $(cat "$work/bad-out.txt")"
  [[ $(config_of "$game") == " 01 00 02 00 3b 00" ]] || fail "--record $1: CONFIG.BOT changed"
}
bad_record "$work/a-directory" "Is a directory"
bad_record "$work/missing/game.keys" "No such file or directory"
bad_record "$work/a-fifo" "a named pipe"
bad_record "$work/head-link.keys" "the game's"
bad_record "$game/CONFIG.BOT" "the game's CONFIG.BOT"
bad_record "$game/head_a.bin" "the game's HEAD_A.BIN"
bad_record "bad/CONFIG.BOT" "the game's CONFIG.BOT" # relative to where botnim starts...
mkdir -p "$work/bad"                                 # ... which is $work, the game's parent
bad_record "$work/a-file/x.keys" "Not a directory"
# A read-only mount of its own, seen only by this botnim. Some roots (a
# chroot) take the bind mount but not its read-only flag, and root writes
# through a mode of 555: there the case cannot be made and is left out.
ro_mount='mount --bind "$0" "$0" && mount -o remount,bind,ro "$0"'
if [[ $(id -u) == 0 ]] &&
  unshare -m sh -c "$ro_mount"' && ! touch "$0/.probe" 2>/dev/null' "$work/read-only" 2>/dev/null; then
  printf '#!/bin/sh\nmount --bind "%s" "%s" && mount -o remount,bind,ro "%s" && exec "$@"\n' \
    "$work/read-only" "$work/read-only" "$work/read-only" >"$work/read-only-mount.sh"
  bad_record "$work/read-only/game.keys" "Read-only file system" \
    "unshare -m sh $work/read-only-mount.sh"
elif [[ $(id -u) != 0 ]]; then
  chmod 555 "$work/read-only"
  bad_record "$work/read-only/game.keys" "Permission denied"
else
  echo "note: no read-only mount can be made here; the read-only --record case is left out"
fi
rm -f "$work/read-only/.probe"

# A relative --record is where botnim was started, whatever $PWD says.
game=$work/pwd
wt_fast_game_dir "$game"
mkdir -p "$work/start"
(cd "$work/start" && exec env -u PWD SDL_AUDIODRIVER=dummy "$botnim" --dir "$game" \
  --record here.png >/dev/null 2>"$game/stderr.txt") &
game_pid=$!
wt_track "$game_pid"
window=$(wt_window_of "$game_pid" 20)
wt_wait_until 20 grep -q '^settings:' "$work/start/here.png" || fail "no recording in the start directory"
kill -TERM "$game_pid"
wt_wait_for_exit "$game_pid" 10
grep -q '^settings:' "$work/start/here.png" || fail "the recording here.png was written over"
[[ -s $work/start/here.end.png ]] || fail "the end screen of here.png is not here.end.png"

wt_finish "window endings: all checks passed"
