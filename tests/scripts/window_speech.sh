#!/usr/bin/env bash
# The window read aloud, heard where a speech service hears it: a stand-in
# speech-dispatcher of the test's own (tests/scripts/lib/ssip_standin.py) on
# a Unix socket, reached through SPEECHD_ADDRESS, records every line the
# window asks it to say and at which priority. Under Xvfb and openbox a whole
# game is typed with real X keys into `botnim --speak --record`: a move, a
# refused move, B for the board, the winning moves, back to the menu and
# quit. What the service was asked to say must be, line for line and in the
# same order, what `botnim-replay --speech` of the recorded keys writes (with
# the one line B asked for besides); the board and the refusal at priority
# "message", everything else at "text". Then: --speak is kept for the next
# start, --no-speak ends it, a running Orca turns speech on by itself, a
# service that goes away mid-game leaves one line on stderr and the game
# playing, and without a speech service the game plays silently with one
# line on stderr.
#
# CTest labels: no-sanitizer
# CTest run serial
# (its stand-in Orca is a process of this user: every window started beside
# it would take it for a screen reader and try to speak)
#
# Usage: window_speech.sh BUILD_DIR SOURCE_DIR. Exit 77 (skipped) when Xvfb,
# openbox, xdotool or python3 is missing, or botnim was built without
# libspeechd.
set -uo pipefail
source "$(dirname "$0")/lib/window_test.sh"

build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
botnim=$build/botnim
replay=$build/botnim-replay

for tool in Xvfb openbox xdotool python3; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
[[ -x $botnim ]] || skip "$botnim was not built (BOTNIM_WITH_SDL off?)"
[[ -x $replay ]] || skip "$replay was not built"
grep -q '^BOTNIM_SPEECHD_FOUND:INTERNAL=1' "$build/CMakeCache.txt" ||
  skip "botnim was built without libspeechd"
wt_need_images "$build"

wt_start_xvfb 1024x768x24
wt_start_window_manager

# The stand-in service: what it was asked to say goes to $said, one JSON
# object a line.
service=$work/speechd.sock
said=$work/said.jsonl
python3 "$source_dir/tests/scripts/lib/ssip_standin.py" "$service" "$said" "$work/ssip.log" \
  2>"$work/ssip.err" &
wt_track $!
: >"$said"
wt_wait_until 10 test -S "$service" || skip "the stand-in speech service did not start: $(cat "$work/ssip.err")"
export SPEECHD_ADDRESS=unix_socket:$service

# The texts said so far, one a line (priority and text with said_lines -p).
said_lines() {
  python3 -c '
import json, sys
for line in open(sys.argv[1], encoding="utf-8"):
    m = json.loads(line)
    print((m["priority"] + " " if sys.argv[2] == "-p" else "") + m["text"])' "$said" "${1:--}"
}
said_count() { wc -l <"$said"; }
# Lines said before the keys about to be typed: what settled_on waits past.
mark=0
mark() { mark=$(said_count); }
new_last_is() { (($(said_count) > mark)) && [[ $(said_lines | tail -n1) == "$1" ]]; }
# Waits until a line said after the mark is $1, the last one, and nothing
# more comes for a moment.
settled_on() {
  wt_wait_until 20 new_last_is "$1" || return 1
  local count
  count=$(said_count)
  sleep 0.4
  [[ $(said_count) == "$count" ]]
}

# Starts botnim in game directory $1 with options $2...; sets $game_pid, $window.
start_botnim() {
  local dir=$1
  shift
  (exec env SDL_AUDIODRIVER=dummy "$botnim" --dir "$dir" "$@" >"$dir/stdout.txt" 2>"$dir/stderr.txt") &
  game_pid=$!
  wt_track "$game_pid"
  window=$(wt_window_of "$game_pid" 20)
  [[ -n $window ]] || {
    echo "no window appeared for botnim $*; stderr: $(cat "$dir/stderr.txt")"
    exit 1
  }
  xdotool windowfocus --sync "$window" 2>/dev/null || true
}
key() { xdotool key --window "$window" "$1"; }
quit_from_menu() {
  # The window closes on the key's press, and sending the release to it then
  # fails: the release is sent to the server, or the key would stay down
  # for the next window.
  key 2 2>/dev/null
  xdotool keyup 2
  wt_wait_for_exit "$game_pid" 15
  [[ $status == 0 ]] || fail "$1: botnim ended with status $status: $(cat "$2/stderr.txt")"
}

# --- A whole game by ear. ---------------------------------------------------------
game=$work/game
wt_fast_game_dir "$game"
mark
start_botnim "$game" --speak --record "$work/game.keys"
settled_on "Botling Nim: Nim with robots" || fail "the menu was not said: $(said_lines | tr '\n' '|')"
# Player 1 takes 7 from row 1; Player 2 asks 7 of row 3 (refused), then
# takes 5 of row 2; B; Player 1 takes the last 3 and wins.
mark
key Return
settled_on "Which Row:  1, 2, or 3?" || fail "the first turn was not said"
mark
for k in 1 7; do key "$k"; done
settled_on "Which Row:  1, 2, or 3?" || fail "the second turn was not said"
mark
for k in 3 7; do key "$k"; done
settled_on "Which Row:  1, 2, or 3?" || fail "the refused move's new turn was not said"
mark
for k in 2 5; do key "$k"; done
settled_on "Which Row:  1, 2, or 3?" || fail "the third turn was not said"
before_board=$(said_count)
key b
b_said() { (($(said_count) > before_board)); }
wt_wait_until 10 b_said || fail "B said nothing (the last lines: $(said_lines | tail -n 3 | tr '\n' '|'))"
board_line=$((before_board + 1))
mark
for k in 3 3; do key "$k"; done
settled_on "To Continue" || fail "the end screen was not said: $(said_lines | tail -n 5 | tr '\n' '|')"
mark
key space
settled_on "<1> Play Botling Nim" || fail "the menu after the game was not said"
quit_from_menu "the game" "$game"

[[ $(said_lines | sed -n "${board_line}p") == "Row 1: 0, Row 2: 0, Row 3: 3" ]] ||
  fail "B said \"$(said_lines | sed -n "${board_line}p")\", not the board"
said_lines -p >"$work/window.txt"
sed "${board_line}d" "$work/window.txt" | cut -d' ' -f2- >"$work/window-lines.txt"

reference=$work/reference
wt_fast_game_dir "$reference"
"$replay" --dir "$reference" --keys-file "$work/game.keys" --speech "$work/replay.txt" >/dev/null ||
  fail "botnim-replay could not replay the recording"
grep -qv '^[0-9]* ' "$work/replay.txt" && fail "a --speech line without its virtual time"
cut -d' ' -f2- "$work/replay.txt" >"$work/replay-lines.txt"
if ! diff "$work/replay-lines.txt" "$work/window-lines.txt" >"$work/diff.txt"; then
  fail "the window said otherwise than botnim-replay --speech (< replay, > window):"
  cat "$work/diff.txt"
fi
lines=$(wc -l <"$work/replay-lines.txt")
((lines > 30)) || fail "only $lines lines were said in a whole game"
for line in "Row 1, Take 7" "Row 1: 0, Row 2: 5, Row 3: 3" "Row 3, Take 7" \
  "Refused: row 3 holds 3, not 7. Player 2 again." "Row 1: 0, Row 2: 0, Row 3: 3" \
  "The board is empty." "Player 1 Wins!"; do
  grep -qxF "$line" "$work/window-lines.txt" || fail "\"$line\" was not said"
done
# The board and the refusal cut chatter short; everything else waits its turn.
while read -r priority text; do
  case $text in
    Row\ 1:* | The\ board\ is\ empty. | Refused:*) wanted=message ;;
    *) wanted=text ;;
  esac
  [[ $priority == "$wanted" ]] || fail "\"$text\" was said at priority $priority, not $wanted"
done <"$work/window.txt"
grep -q '^speak yes$' "$XDG_CONFIG_HOME/botling-nim/window" ||
  fail "the window state does not keep --speak: $(cat "$XDG_CONFIG_HOME/botling-nim/window")"

# --- Kept: the next start speaks unasked; --no-speak ends it. -----------------------
: >"$said"
mark
start_botnim "$game"
settled_on "Botling Nim: Nim with robots" || fail "a start after --speak did not speak"
quit_from_menu "the kept --speak" "$game"
: >"$said"
start_botnim "$game" --no-speak
sleep 2
quit_from_menu "--no-speak" "$game"
[[ $(said_count) == 0 ]] || fail "--no-speak still spoke: $(said_lines | head -n 3 | tr '\n' '|')"
grep -q '^speak' "$XDG_CONFIG_HOME/botling-nim/window" && fail "--no-speak is not kept"

# --- A running Orca turns speech on, for as long as it runs. -------------------------
cp "$(type -P sleep)" "$work/orca"
"$work/orca" 120 &
orca_pid=$!
wt_track "$orca_pid"
mark
start_botnim "$game"
settled_on "Botling Nim: Nim with robots" || fail "with Orca running the window did not speak"
quit_from_menu "Orca" "$game"
kill "$orca_pid"
grep -q '^speak' "$XDG_CONFIG_HOME/botling-nim/window" &&
  fail "speech for a running Orca was kept as if asked for"

# --- The service goes away during play: one line on stderr, the game plays on. -----
lost=$work/lost
wt_fast_game_dir "$lost"
python3 "$source_dir/tests/scripts/lib/ssip_standin.py" "$work/lost.sock" "$work/lost.jsonl" \
  "$work/lost.log" 2>/dev/null &
lost_service=$!
wt_track "$lost_service"
wt_wait_until 10 test -S "$work/lost.sock" || fail "the second stand-in service did not start"
SPEECHD_ADDRESS=unix_socket:$work/lost.sock start_botnim "$lost" --speak --record "$work/lost.keys"
wt_wait_until 20 grep -q 'Nim with robots' "$work/lost.jsonl" || fail "the menu was not said before the loss"
kill "$lost_service"
wait "$lost_service" 2>/dev/null
for k in Return 1 7 Escape space; do key "$k"; done
quit_from_menu "the service lost" "$lost"
recorded=$(grep -c '^wait:[0-9]* [^ ]' "$work/lost.keys")
[[ $recorded == 6 ]] || fail "after the service went away the game read $recorded keys, not 6"
notes=$(grep -c 'speech' "$lost/stderr.txt")
[[ $notes == 1 ]] || fail "the lost service is said $notes times: $(cat "$lost/stderr.txt")"

# --- No speech service: one line on stderr, the game plays on. ----------------------
silent=$work/silent
wt_fast_game_dir "$silent"
SPEECHD_ADDRESS=unix_socket:$work/no-such.sock start_botnim "$silent" --speak --record "$work/silent.keys"
# A move, the game cancelled, the end screen left, quit: typed ahead, read
# in turn.
for k in Return 1 7 Escape space; do key "$k"; done
quit_from_menu "without a speech service" "$silent"
recorded=$(grep -c '^wait:[0-9]* [^ ]' "$work/silent.keys")
[[ $recorded == 6 ]] || fail "without a speech service the game read $recorded keys, not 6"
# Besides the recording's own closing line, one line says why it is silent.
notes=$(grep -vc '^botnim: recorded ' "$silent/stderr.txt")
[[ $notes == 1 ]] || fail "without a speech service stderr holds $notes lines: $(cat "$silent/stderr.txt")"
grep -q '^botnim: no speech: .*no-such.sock.*; playing without it$' "$silent/stderr.txt" ||
  fail "the line without a service: $(cat "$silent/stderr.txt")"

wt_finish "window speech: a whole game said as botnim-replay --speech says it ($lines lines), B, priorities, kept, --no-speak, Orca, the service lost, no service"
