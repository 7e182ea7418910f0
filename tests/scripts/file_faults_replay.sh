#!/usr/bin/env bash
# botnim-replay against hostile files: outputs (--png, --wav, --snap) that
# are a device, a named pipe or a link, each of which must come through a
# failed write exactly as it was; key files and game files that are a
# directory, a pipe or endless (/dev/zero), each refused or passed over within
# 5 s in under 100 MB; a read-only or immutable CONFIG.BOT kept byte for
# byte; and a first save on a full disk that leaves no empty CONFIG.BOT.
# Arguments: BUILD_DIR SOURCE_DIR (as CTest gives them).
set -uo pipefail
build=$(cd "${1:?build dir}" && pwd)
replay="$build/botnim-replay"
[[ -x "$replay" ]] || { echo "skipped: no $replay"; exit 77; }
images=("$build"/play/*.BIN)
((${#images[@]} == 42)) || { echo "skipped: the 42 image files are not in $build/play"; exit 77; }
[[ -x /usr/bin/time ]] || { echo "skipped: /usr/bin/time (package time) not found"; exit 77; }

work=$(mktemp -d)
cleanup() {
  chattr -i "$work/game/CONFIG.BOT" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

fresh_game() {
  rm -rf "$work/game"
  mkdir -p "$work/game"
  cp "${images[@]}" "$work/game/"
}

# What is at a path, to compare before and after a run: its type, device
# numbers, size and mode, where a link points, and a regular file's bytes.
describe() {
  stat -c '%F %t:%T %s %a' "$1" 2>/dev/null || echo "nothing"
  [[ -L $1 ]] && readlink "$1"
  [[ -f $1 && ! -L $1 ]] && od -An -tx1 "$1" | head -c 200
  true
}

# Runs botnim-replay with a deadline of 5 s, measuring its peak memory; sets
# status ("hung" when it overran) and peak_kb. stdout to $work/out unless
# OUT names another place.
run() {
  /usr/bin/time -f %M -o "$work/peak" timeout -s KILL 5 "$replay" "$@" \
    >"${OUT:-$work/out}" 2>"$work/err"
  status=$?
  ((status == 137)) && status=hung
  peak_kb=$(tail -n 1 "$work/peak" | tr -dc 0-9)
}
within_bounds() {  # what
  [[ $status != hung ]] || fail "$1: still running after 5 s"
  ((${peak_kb:-0} < 100 * 1024)) || fail "$1: peak memory ${peak_kb} KB"
}

# --- outputs that must survive a failed write ---
# A character device that fails every write as /dev/full does: made with
# mknod where that is allowed (root), else a link to /dev/full, which is
# followed to the device.
make_target() {  # kind path
  case $1 in
    device) mknod "$2" c 1 7 2>/dev/null || ln -s /dev/full "$2" ;;
    pipe) mkfifo "$2" ;;
    link_to_file) ln -s "$work/victim" "$2" ;;
    # The link of the report: to the process's own stdout, which is on a full
    # device.
    link_to_stdout) ln -s /proc/self/fd/1 "$2" ;;
  esac
}
fresh_game
mkdir -p "$work/out_targets"
printf 'a file of someone else' >"$work/victim"
victim_before=$(describe "$work/victim")
for option in --png --wav --snap; do
  for kind in device pipe link_to_file link_to_stdout; do
    target="$work/out_targets/${option#--}-$kind"
    make_target "$kind" "$target"
    before=$(describe "$target")
    value=$target
    [[ $option == --snap ]] && value="0:$target"
    if [[ $kind == link_to_stdout ]]; then
      OUT=/dev/full run --dir "$work/game" --keys "2" "$option" "$value"
    else
      run --dir "$work/game" --keys "2" "$option" "$value"
    fi
    what="$option at a $kind"
    within_bounds "$what"
    [[ $status == 1 ]] || fail "$what: status $status, expected 1"
    grep -qF -- "$target" "$work/err" || fail "$what: the message does not name it: $(cat "$work/err")"
    grep -qE -- 'No space left|No such device|symbolic link' "$work/err" ||
      fail "$what: the message gives no reason: $(cat "$work/err")"
    [[ "$(describe "$target")" == "$before" ]] || fail "$what: changed to $(describe "$target")"
    [[ "$(describe "$work/victim")" == "$victim_before" ]] || fail "$what: the link's file changed"
  done
done
[[ -z "$(ls -A "$work/out_targets" | grep -v -- '-\(device\|pipe\|link_to_file\|link_to_stdout\)$')" ]] ||
  fail "files left beside the targets: $(ls -A "$work/out_targets")"

# A pipe with a reader is written directly: the WAV streams through
# /dev/stdout (a link to the pipe), with the sizes of a stream of unknown
# length.
fresh_game
"$replay" --dir "$work/game" --keys "wait:500 2" --wav /dev/stdout 2>"$work/err" | head -c 44 >"$work/streamed"
[[ "$(head -c 4 "$work/streamed")" == RIFF ]] || fail "--wav /dev/stdout: no WAV on the pipe ($(cat "$work/err"))"
[[ "$(od -An -tx1 -j 40 -N 4 "$work/streamed")" == " da ff ff 7f" ]] ||
  fail "--wav /dev/stdout: data size $(od -An -tx1 -j 40 -N 4 "$work/streamed")"

# --- key files that are not files ---
mkdir "$work/a_directory"
mkfifo "$work/a_pipe"
ln -s /dev/zero "$work/endless"
for keys in "$work/a_directory:Is a directory" "$work/a_pipe:is a named pipe" \
  "$work/endless:is a device"; do
  path=${keys%%:*} reason=${keys#*:}
  run --dir "$work/game" --keys-file "$path"
  within_bounds "--keys-file $path"
  [[ $status == 2 ]] || fail "--keys-file $path: status $status, expected 2"
  grep -qF -- "cannot read $path: $reason" "$work/err" ||
    fail "--keys-file $path: message $(cat "$work/err")"
done

# --- game files that are not files ---
# CONFIG.BOT that cannot be read is as good as missing: the run goes on, and
# the save at the end leaves the pipe or link alone.
for kind in pipe endless; do
  fresh_game
  if [[ $kind == pipe ]]; then mkfifo "$work/game/CONFIG.BOT"; else ln -s /dev/zero "$work/game/CONFIG.BOT"; fi
  before=$(describe "$work/game/CONFIG.BOT")
  run --dir "$work/game" --keys "6 2"
  within_bounds "CONFIG.BOT as $kind"
  [[ $status == 0 ]] || fail "CONFIG.BOT as $kind: status $status ($(cat "$work/err"))"
  [[ "$(describe "$work/game/CONFIG.BOT")" == "$before" ]] || fail "CONFIG.BOT as $kind was replaced"
done
for kind in pipe endless; do
  fresh_game
  rm "$work/game/HEAD_A.BIN"
  if [[ $kind == pipe ]]; then mkfifo "$work/game/HEAD_A.BIN"; else ln -s /dev/zero "$work/game/HEAD_A.BIN"; fi
  run --dir "$work/game" --keys "2"
  within_bounds "HEAD_A.BIN as $kind"
  [[ $status == 0 && "$(cat "$work/out")" == "Cannot Load Necessary Files." ]] ||
    fail "HEAD_A.BIN as $kind: status $status, printed $(cat "$work/out")"
done

# --- a CONFIG.BOT that may not be written stays byte for byte ---
fresh_game
printf '\x64\x00\x01\x00\x05\x00' >"$work/game/CONFIG.BOT"
chmod 444 "$work/game/CONFIG.BOT"
run --dir "$work/game" --keys "6 + 2"
[[ $status == 0 ]] || fail "read-only CONFIG.BOT: status $status"
[[ "$(od -An -tx1 "$work/game/CONFIG.BOT")" == " 64 00 01 00 05 00" ]] ||
  fail "read-only CONFIG.BOT now holds $(od -An -tx1 "$work/game/CONFIG.BOT")"
[[ "$(stat -c %a "$work/game/CONFIG.BOT")" == 444 ]] || fail "read-only CONFIG.BOT's mode changed"
[[ "$(ls -A "$work/game" | wc -l)" == 43 ]] || fail "files left in the game directory: $(ls -A "$work/game")"
chmod 644 "$work/game/CONFIG.BOT"
if chattr +i "$work/game/CONFIG.BOT" 2>/dev/null; then
  run --dir "$work/game" --keys "6 + 2"
  chattr -i "$work/game/CONFIG.BOT"
  [[ "$(od -An -tx1 "$work/game/CONFIG.BOT")" == " 64 00 01 00 05 00" ]] ||
    fail "immutable CONFIG.BOT now holds $(od -An -tx1 "$work/game/CONFIG.BOT")"
else
  echo "note: no immutable files here (chattr +i needs root on a file system that has them)"
fi
# A writable one keeps its mode when replaced.
chmod 640 "$work/game/CONFIG.BOT"
run --dir "$work/game" --keys "6 + 2"
[[ "$(od -An -tx1 "$work/game/CONFIG.BOT")" != " 64 00 01 00 05 00" ]] || fail "CONFIG.BOT not saved"
[[ "$(stat -c %a "$work/game/CONFIG.BOT")" == 640 ]] || fail "CONFIG.BOT's mode not kept"

# --- the first save on a full disk leaves no empty CONFIG.BOT ---
# A small file system of our own, filled up, in a mount namespace of the
# test's own (root only); the images are links into it, as the launcher
# makes them.
if [[ $(id -u) == 0 ]] && unshare -m true 2>/dev/null; then
  mkdir -p "$work/full"
  unshare -m bash -c '
    mount -t tmpfs -o size=64k tmpfs "$1" || exit 90
    for image in "$2"/game/*.BIN; do ln -s "$image" "$1/"; done
    head -c 1M /dev/zero >"$1/filling" 2>/dev/null
    "$3" --dir "$1" --keys "6 + 2" >/dev/null 2>&1
    ls -A "$1" | grep -v "\.BIN$" | grep -v "^filling$"
    true' _ "$work/full" "$work" "$replay" >"$work/full_listing"
  [[ ! -s "$work/full_listing" ]] ||
    fail "a failed first save on a full disk left: $(cat "$work/full_listing")"
else
  echo "note: the full-disk case needs root and mount namespaces; not run"
fi

((failures == 0)) || { echo "$failures failure(s)"; exit 1; }
echo "botnim-replay with hostile files: all checks passed"
