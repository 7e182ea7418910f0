#!/usr/bin/env bash
# The botnim-replay command line: exit statuses, messages, the program's own
# terminal text on stdout, and the files it writes. Args: BUILD_DIR SOURCE_DIR.
set -uo pipefail
build=${1:?build dir}
replay="$build/botnim-replay"
[[ -x "$replay" ]] || { echo "no $replay"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A game directory of 42 blank image files of the right sizes: header (width
# in bits, height; little-endian) and zero pixel bytes.
make_image() {  # name width height
  local bits=$(($2 * 2)) rows=$3
  local row_bytes=$(((bits + 7) / 8))
  printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((bits & 255)) $((bits >> 8)) $((rows & 255)) $((rows >> 8)))" >"$work/game/$1"
  head -c $((row_bytes * rows)) /dev/zero >>"$work/game/$1"
}
mkdir -p "$work/game"
for l in A B C D E F G H I; do make_image "HEAD_$l.BIN" 24 18; make_image "BLINK_$l.BIN" 24 18; done
for l in A B C D E F G H I J; do make_image "ARMS_$l.BIN" 10 18; done
for l in A B C D E F; do make_image "FIRE_$l.BIN" 24 18; make_image "BLOW_$l.BIN" 24 42; done
make_image BODY.BIN 24 27
make_image SCREEN.BIN 320 200

run() {  # expected_status description -- args...
  local expected=$1 what=$2
  shift 3
  "$replay" "$@" >"$work/out" 2>"$work/err"
  local status=$?
  [[ $status == "$expected" ]] || fail "$what: status $status, expected $expected ($(cat "$work/err"))"
}
has() { grep -qF -- "$2" "$1" || fail "$1 lacks: $2"; }
bytes() { od -An -tx1 "$1" | tr -s ' \n' ' ' | sed 's/^ //;s/ $//'; }

run 0 help -- --help
has "$work/out" "usage: botnim-replay"
run 2 "unknown option" -- --bogus
has "$work/err" 'unknown option "--bogus"'
run 2 "bad key token" -- --keys "1 ENTR"
has "$work/err" 'bad key token "ENTR" (token 2, character 3)'
run 2 "bad seed" -- --seed -4
run 2 "missing value" -- --max-ms

run 0 "no four-colour mode" -- --no-cga --dir "$work/game"
[[ "$(cat "$work/out")" == "Program Requires CGA Graphics." ]] || fail "no-cga printed: $(cat "$work/out")"

# A whole run: palette, faster, quit; every output written.
run 0 "whole run" -- --dir "$work/game" --keys "6 + 2" --seed 70000 --trace "$work/t.txt" \
  --png "$work/end.png" --snap "100:$work/snap.png" --wav "$work/sound.wav"
[[ "$(bytes "$work/game/CONFIG.BOT")" == "18 79 03 00 02 00" ]] ||
  fail "CONFIG.BOT holds $(bytes "$work/game/CONFIG.BOT")"
has "$work/t.txt" " seed 4464"
[[ "$(tail -n 1 "$work/t.txt" | cut -d' ' -f2-)" == "exit 0" ]] || fail "trace does not end with exit 0"
for png in end snap; do
  [[ "$(head -c 4 "$work/$png.png" | od -An -c | tr -d ' ')" == "211PNG" ]] || fail "$png.png is no PNG"
done
[[ "$(head -c 4 "$work/sound.wav")" == "RIFF" ]] || fail "sound.wav is no WAV"

# --speech: what the read-aloud says, each line after its virtual millisecond,
# in the order said; a target that cannot be written is an output error
# (status 1) that names it, the run itself made in full.
run 0 "speech" -- --dir "$work/game" --keys "4 wait:300 2" --seed 1 --speech "$work/speech.txt"
grep -qvE '^[0-9]+ [^ ]' "$work/speech.txt" && fail "a --speech line is not TIME TEXT: $(cat "$work/speech.txt")"
sort -n -c -k1,1 "$work/speech.txt" 2>/dev/null || fail "--speech lines out of time order"
has "$work/speech.txt" " <1> Play Botling Nim"
has "$work/speech.txt" " <4> Player Two?:  Computer"
mkdir -p "$work/speech-dir"
run 1 "speech into a directory" -- --dir "$work/game" --keys "2" --speech "$work/speech-dir"
has "$work/err" "$work/speech-dir"

# The key script used up while the program waits: outputs written, status 0,
# nothing saved because the program never quit.
rm -f "$work/game/CONFIG.BOT" "$work/end.png"
run 0 "script used up" -- --dir "$work/game" --keys "6 wait:200" --png "$work/end.png"
[[ -f "$work/end.png" ]] || fail "no screenshot after the script ran out"
[[ ! -e "$work/game/CONFIG.BOT" ]] || fail "CONFIG.BOT written without a quit"

# The bound on virtual time ends the run with its own status, outputs still written.
rm -f "$work/end.png"
run 3 "time bound" -- --dir "$work/game" --keys "wait:100000 2" --max-ms 500 --png "$work/end.png"
[[ -f "$work/end.png" ]] || fail "no screenshot at the time bound"
[[ ! -e "$work/game/CONFIG.BOT" ]] || fail "CONFIG.BOT written at the time bound"

# An output that cannot be written is reported.
run 1 "unwritable screenshot" -- --dir "$work/game" --keys "2" --png "$work/no/such/dir/end.png"
has "$work/err" "cannot"

# --link: the address that plays a recording in the page, and nothing run.
printf '# Botling Nim key recording\n# seed 1\nsettings:none\nENTER\n1\n7\n2\n5\n3\n3\nwait:2000\n' >"$work/game.keys"
run 0 "--link of a recording" -- --link "https://example.org/nim/" --keys-file "$work/game.keys" \
  --dir "$work/none" --png "$work/link.png"
[[ "$(cat "$work/out")" == "https://example.org/nim/#game=1.AwEAAAAHAA0AMQA3ADIANQAzADPQD_zYHiI" ]] ||
  fail "--link printed: $(cat "$work/out")"
[[ ! -e "$work/link.png" ]] || fail "--link ran the game"
run 0 "--link with --seed" -- --link "http://127.0.0.1:8000/?fast=1" --keys ESC --seed 77
has "$work/out" "http://127.0.0.1:8000/?fast=1#game=1."
run 2 "--link without keys" -- --link "https://example.org/"
has "$work/err" "--link needs the game"
{ for _ in $(seq 3000); do printf '1 '; done; } >"$work/long.keys"
run 2 "--link of too long a game" -- --link "https://example.org/" --keys-file "$work/long.keys"
has "$work/err" "--link: the game is too long for a link (3000 keys"

# A missing image file.
rm "$work/game/ARMS_E.BIN"
run 0 "missing image" -- --dir "$work/game" --keys "2"
[[ "$(cat "$work/out")" == "Cannot Load Necessary Files." ]] || fail "missing image printed: $(cat "$work/out")"

# The build ships the settings: 5000, palette 2, mark 28.
if [[ -f "$build/settings/CONFIG.BOT" ]]; then
  [[ "$(bytes "$build/settings/CONFIG.BOT")" == "88 13 02 00 1c 00" ]] ||
    fail "settings/CONFIG.BOT holds $(bytes "$build/settings/CONFIG.BOT")"
fi

((failures == 0)) || exit 1
echo "botnim-replay command line: all checks passed"
