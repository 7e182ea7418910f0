#!/usr/bin/env bash
# CTest labels: no-sanitizer
# `botnim --record` never destroys what it did not write, under a real X
# server and window manager:
# - runs that never start (no display, a missing image file, `ulimit -n 7`)
#   leave an existing recording and its end screen byte for byte;
# - a recording that is a second name of another file (a hard link), has no
#   write bit (also as root), or is the window-state file, and an end-screen
#   path that is a directory, a link, a named pipe or a read-only file, are
#   refused with status 2 before any window opens, everything left as it was;
# - an existing recording stays as it was while the menu is up and is
#   replaced at the first key;
# - a recording with a 249-byte name and one at a 4,090-byte path record and
#   get their end screens.
# Arguments: BUILD_DIR SOURCE_DIR. Exit 77 (skipped) without Xvfb, openbox,
# xdotool or botnim, and in a sanitizer build.
set -uo pipefail
source "$(dirname "$0")/lib/window_test.sh"
build=$(cd "$1" && pwd)
botnim=$build/botnim

grep -q '^BOTNIM_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null && skip "sanitizer build"
for tool in Xvfb openbox xdotool; do command -v "$tool" >/dev/null || skip "$tool not found"; done
[[ -x $botnim ]] || skip "$botnim not built"
wt_need_images "$build"
wt_start_xvfb 800x600x24
wt_start_window_manager
export SDL_AUDIODRIVER=dummy

game=$work/game
wt_fast_game_dir "$game"
rec=$work/rec
mkdir -p "$rec"
old_recording() {
  printf '# an old recording\nwait:5 ESC\n' >"$rec/game.keys"
  printf 'an old end screen' >"$rec/game.png"
}
state() {
  find "$rec" -printf '%P %y %s %m %n %l\n' | sort
  find "$rec" -type f -exec md5sum {} + | sed "s|$rec/||" | sort
}

# Runs botnim to its end (it never opens a window or ends by itself);
# $1 names the case, then an env/ulimit prefix as words, "--", the options.
run_to_end() {
  local what=$1 prefix=()
  shift
  while [[ $1 != -- ]]; do prefix+=("$1"); shift; done
  shift
  (cd "$work" && exec "${prefix[@]}" "$botnim" --dir "$game" "$@" >"$work/out" 2>"$work/err") &
  pid=$!
  wt_track "$pid"
  wt_wait_for_exit "$pid" 20
  err=$(cat "$work/err")
}

# --- Runs that never start ---------------------------------------------------
old_recording
before=$(state)
run_to_end "no display" env -u DISPLAY -u WAYLAND_DISPLAY -- --record "$rec/game.keys"
[[ $(state) == "$before" ]] || fail "no display: the recording or its end screen changed"
grep -q "nothing was recorded" <<<"$err" || fail "no display: stderr says $err"

mv "$game/HEAD_A.BIN" "$work/HEAD_A.BIN"
run_to_end "missing image" env -- --record "$rec/game.keys"
mv "$work/HEAD_A.BIN" "$game/HEAD_A.BIN"
[[ $(state) == "$before" ]] || fail "a missing image: the recording or its end screen changed"

run_to_end "ulimit -n 7" sh -c 'ulimit -n 7 && exec "$@"' sh -- --record "$rec/game.keys"
[[ $(state) == "$before" ]] || fail "ulimit -n 7: the recording or its end screen changed ($err)"

# --- Targets refused at start ------------------------------------------------
mkdir -p "$XDG_CONFIG_HOME/botling-nim"
printf '640x400\n' >"$XDG_CONFIG_HOME/botling-nim/window"
refused() {  # what message -- options
  local what=$1 message=$2
  shift 3
  rm -f "$work/err"
  local listing
  listing=$(state)
  run_to_end "$what" env -- "$@"
  [[ $status == 2 ]] || fail "$what: status $status, not 2 ($err)"
  grep -qF -- "$message" <<<"$err" || fail "$what: stderr says $err"
  [[ $(state) == "$listing" ]] || fail "$what: something in the recording's directory changed"
  [[ $(cat "$XDG_CONFIG_HOME/botling-nim/window") == 640x400 ]] || fail "$what: the window state changed"
}
printf 'the other name\n' >"$rec/other"
ln "$rec/other" "$rec/linked.keys"
refused "a hard link" "has 2 names (hard links)" -- --record "$rec/linked.keys"
old_recording
chmod 444 "$rec/game.keys"
refused "a read-only recording" "Permission denied" -- --record "$rec/game.keys"
chmod 644 "$rec/game.keys"
refused "the window state" "the program's own" -- --record "$XDG_CONFIG_HOME/botling-nim/window"
for kind in directory link fifo read-only; do
  rm -rf "$rec/end.png"
  case $kind in
    directory) mkdir "$rec/end.png"; message="Is a directory" ;;
    link) ln -s "$rec/other" "$rec/end.png"; message="is a symbolic link to a file" ;;
    fifo) mkfifo "$rec/end.png"; message="is a named pipe" ;;
    read-only) printf 'kept' >"$rec/end.png"; chmod 444 "$rec/end.png"; message="Permission denied" ;;
  esac
  refused "the end screen as a $kind" "its end screen $rec/end.png: $message" -- --record "$rec/end.keys"
  [[ ! -e $rec/end.keys ]] || fail "the end screen as a $kind: a recording was made"
done
rm -rf "$rec/end.png" "$rec/other" "$rec/linked.keys"

# --- An old recording is replaced only at the first key ---------------------------
play() {  # recording; then keys to type after the menu shows
  local keys=$1 window
  shift
  (cd "$work" && exec "$botnim" --dir "$game" --record "$keys" >"$work/out" 2>"$work/err") &
  pid=$!
  wt_track "$pid"
  window=$(wt_window_of "$pid" 20)
  [[ -n $window ]] || { fail "$keys: no window: $(cat "$work/err")"; return 1; }
  sleep 0.5  # the menu is up and the program looks at the keyboard
  if (($# > 0)); then
    [[ $(head -n1 "$keys" 2>/dev/null) == "# an old recording" ]] ||
      [[ ! -e $rec/game.keys || $keys != "$rec/game.keys" ]] ||
      fail "the old recording changed before the first key"
    xdotool key --window "$window" "$@"
    wt_wait_until 5 grep -q '^wait:[0-9]* 6' "$keys" || fail "$keys: the key was not recorded"
  fi
  kill -TERM "$pid"
  wt_wait_for_exit "$pid" 10
}
old_recording
play "$rec/game.keys"
[[ $status == 0 ]] || fail "no key: status $status"
[[ $(head -n1 "$rec/game.keys") == "# an old recording" && $(cat "$rec/game.png") == "an old end screen" ]] ||
  fail "a run without a key replaced the old recording or its end screen"
# (Ended before its menu was up on a loaded machine, it says the game did not start.)
grep -q "no key was pressed\|nothing was recorded" "$work/err" || fail "no key: stderr says $(cat "$work/err")"
play "$rec/game.keys" 6
[[ $status == 0 ]] || fail "a key: status $status"
grep -q '^# seed' "$rec/game.keys" || fail "the old recording was not replaced at the first key"
[[ $(head -c 8 "$rec/game.png" | od -An -c | tr -d ' ') == *PNG* ]] || fail "no end screen beside the new recording"
[[ -z $(find "$rec" -name '.*') ]] || fail "temporary files left: $(find "$rec" -name '.*')"

# --- Names at the length limits ---------------------------------------------------
long_name=$rec/$(printf 'n%.0s' {1..244}).keys
deep=$work/deep
while ((${#deep} < 4090 - 250)); do deep+=/$(printf 'd%.0s' {1..200}); done
mkdir -p "$deep"
deep_name=$deep/$(printf 'p%.0s' $(seq $((4090 - ${#deep} - 1 - 5)))).keys
((${#deep_name} == 4090)) || fail "the deep path is ${#deep_name} bytes"
for keys in "$long_name" "$deep_name"; do
  play "$keys" 6
  [[ $status == 0 ]] || fail "a ${#keys}-byte path: status $status ($(cat "$work/err"))"
  [[ -s ${keys%.keys}.png ]] || fail "a ${#keys}-byte path: no end screen ($(cat "$work/err"))"
done

wt_finish "--record targets: all checks passed"
