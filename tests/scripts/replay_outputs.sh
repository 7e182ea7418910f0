#!/usr/bin/env bash
# Every output of botnim-replay goes through the one writer, and none may
# be one of the game's files:
# - --trace at a link to a file, a dangling link, a mode-444 file (also as
#   root), a named pipe with no reader: refused at once, status 1, all left
#   as it was; a trace of a run stopped by SIGTERM keeps what it did so far;
# - --trace, --png, --wav, --snap and --settings-out naming CONFIG.BOT or an
#   image file of --dir (in any case, or by a link): refused before the run;
# - --wav stopped by SIGTERM, SIGINT or SIGHUP mid-run: no temporary file
#   left, an old file of that name as it was;
# - --wav at a path that cannot be opened, for a two-hour run: fails at once,
#   in under 64 MB.
# Arguments: BUILD_DIR SOURCE_DIR. Exit 77 (skipped) without botnim-replay.
set -uo pipefail
source "$(dirname "$0")/lib/window_test.sh"
build=$(cd "$1" && pwd)
replay=$build/botnim-replay
[[ -x $replay ]] || skip "$replay not built"
[[ -x /usr/bin/time ]] || skip "/usr/bin/time (package time) not found"
wt_need_images "$build"

game=$work/game
wt_fast_game_dir "$game"
out=$work/out
mkdir -p "$out"
describe() {
  if [[ -L $1 ]]; then echo "link $(readlink "$1")"; elif [[ -p $1 ]]; then echo fifo
  elif [[ -f $1 ]]; then echo "file $(stat -c %a "$1") $(md5sum <"$1")"; else echo nothing; fi
}
everything() { for f in "$game"/* "$out"/* "$out"/.[!.]*; do [[ -e $f || -L $f ]] && echo "$f $(describe "$f")"; done; }

# Runs the replay; sets status and err. It must end within 5 s.
run() {
  timeout 5 "$replay" --dir "$game" "$@" >/dev/null 2>"$work/err"
  status=$?
  err=$(cat "$work/err")
}
refused() {  # what, message, then the replay's arguments
  local what=$1 message=$2 before
  shift 2
  before=$(everything)
  run --keys "ENTER 1 7 wait:200" --seed 1 "$@"
  [[ $status == 1 ]] || fail "$what: status $status, not 1 ($err)"
  grep -qF -- "$message" <<<"$err" || fail "$what: stderr says: $err"
  [[ $(everything) == "$before" ]] || fail "$what: something changed: $(diff <(echo "$before") <(everything))"
}

printf 'another file\n' >"$out/other"
ln -s "$out/other" "$out/to-file"
ln -s "$out/would-be-made" "$out/dangling"
printf 'kept\n' >"$out/read-only"
chmod 444 "$out/read-only"
mkfifo "$out/fifo"
refused "--trace through a link" "symbolic link to a file" --trace "$out/to-file"
refused "--trace at a dangling link" "symbolic link to nothing" --trace "$out/dangling"
refused "--trace at a read-only file" "Permission denied" --trace "$out/read-only"
refused "--trace at a pipe with no reader" "No such device or address" --trace "$out/fifo"
[[ ! -e $out/would-be-made ]] || fail "the dangling link's target was made"

ln -s "$game/HEAD_A.BIN" "$out/head-link.png"
for option in --trace --png --wav --settings-out; do
  refused "$option DIR/CONFIG.BOT" "would be the game's CONFIG.BOT" "$option" "$game/CONFIG.BOT"
  refused "$option dir/head_a.bin" "would be the game's HEAD_A.BIN" "$option" "$game/head_a.bin"
done
refused "--png at a link to a game file" "one of the game's files" --png "$out/head-link.png"
refused "--snap DIR/BODY.BIN" "would be the game's BODY.BIN" --snap "10:$game/BODY.BIN"
refused "--wav DIR/../game/CONFIG.BOT" "would be the game's CONFIG.BOT" --wav "$game/../game/CONFIG.BOT"

# A trace of a run that is stopped keeps what it did so far.
"$replay" --dir "$game" --keys "ENTER wait:86400000" --seed 1 --trace "$out/stopped.trace" >/dev/null 2>&1 &
pid=$!
wt_track "$pid"
wt_wait_until 10 test -s "$out/stopped.trace" || fail "the trace of a running replay is empty"
kill -TERM "$pid"
wt_wait_for_exit "$pid" 10
grep -q "key" "$out/stopped.trace" || fail "the stopped run's trace lost what it did"

# --wav stopped mid-run: no temporary file, the old file as it was.
for signal in TERM INT HUP; do
  printf 'an old sound\n' >"$out/a.wav"
  # A job started in the background ignores SIGINT unless told otherwise.
  (trap - INT; exec "$replay" --dir "$game" --keys "ENTER wait:3600000" --seed 1 --wav "$out/a.wav" \
    >/dev/null 2>&1) &
  pid=$!
  wt_track "$pid"
  wt_wait_until 10 compgen -G "$out/.a.wav.*" >/dev/null || fail "SIG$signal: no sound was being written"
  kill "-$signal" "$pid"
  wt_wait_for_exit "$pid" 10
  [[ $status != 0 ]] || fail "SIG$signal: the stopped run ended with status 0"
  left=$(compgen -G "$out/.a.wav.*")
  [[ -z $left ]] || fail "SIG$signal: the temporary file was left: $left"
  [[ $(cat "$out/a.wav") == "an old sound" ]] || fail "SIG$signal: the old a.wav changed"
done

# --wav that cannot be opened: no run, no sound kept.
for target in "$out/missing/a.wav" "$out"; do
  SECONDS=0
  /usr/bin/time -f %M -o "$work/peak" "$replay" --dir "$game" --keys "wait:7200000" --seed 1 \
    --wav "$target" >/dev/null 2>"$work/err"
  status=$?
  [[ $status == 1 ]] || fail "--wav $target: status $status"
  ((SECONDS < 5)) || fail "--wav $target: took $SECONDS s"
  peak=$(tail -n1 "$work/peak")
  ((peak < 64 * 1024)) || fail "--wav $target: peak memory $peak KB"
done

wt_finish "botnim-replay outputs: all checks passed"
