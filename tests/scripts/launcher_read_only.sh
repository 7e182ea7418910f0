#!/usr/bin/env bash
# CTest labels: no-sanitizer
# The installed launcher on a game directory that cannot be written (a
# read-only mount of the test's own as root, else a directory of mode 555
# with a CONFIG.BOT of mode 444): the game still starts in its window (under
# a real X server), ends with status 0 on SIGTERM, and says exactly once
# that the settings were not saved, with the reason.
# Arguments: BUILD_DIR SOURCE_DIR. Exit 77 (skipped) without Xvfb, xdotool
# or the botnim program, in a sanitizer build, and as root where no
# read-only mount can be made.
set -uo pipefail
source "$(dirname "$0")/lib/window_test.sh"
build=$(cd "$1" && pwd)

grep -q '^BOTNIM_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null && skip "sanitizer build"
for tool in Xvfb xdotool; do command -v "$tool" >/dev/null || skip "$tool not found"; done
[[ -x $build/botnim && -f $build/launcher/botnim ]] || skip "botnim was not built"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; echo "FAIL: cmake --install"; exit 1; }
launcher=$prefix/bin/botnim
export SDL_AUDIODRIVER=dummy XDG_DATA_HOME=$work/data
games=$XDG_DATA_HOME/botling-nim
wt_start_xvfb 800x600x24

# Starts the launcher (through the command words given first) and ends it
# by SIGTERM once its window shows; sets status and err.
play() {
  ("$@" "$launcher" >"$work/out" 2>"$work/err") &
  pid=$!
  wt_track "$pid"
  [[ -n $(wt_window_of "$pid" 20) ]] || fail "no window: $(cat "$work/err")"
  kill -TERM "$pid"
  wt_wait_for_exit "$pid" 10
  err=$(cat "$work/err")
}

# A first start makes the game directory as usual.
play env
[[ $status == 0 && -f $games/CONFIG.BOT ]] || fail "the first start: status $status, $err"
before=$(od -An -tx1 "$games/CONFIG.BOT")

ro_mount='mount --bind "$0" "$0" && mount -o remount,bind,ro "$0"'
if [[ $(id -u) == 0 ]]; then
  unshare -m sh -c "$ro_mount"' && ! touch "$0/.probe" 2>/dev/null' "$games" 2>/dev/null ||
    skip "no read-only mount can be made here"
  printf '#!/bin/sh\nmount --bind "%s" "%s" && mount -o remount,bind,ro "%s" && exec "$@"\n' \
    "$games" "$games" "$games" >"$work/read-only-mount.sh"
  play unshare -m sh "$work/read-only-mount.sh"
  reason="Read-only file system"
else
  chmod 444 "$games/CONFIG.BOT"
  chmod 555 "$games"
  play env
  chmod 755 "$games"
  reason="Permission denied"
fi
[[ $status == 0 ]] || fail "on a read-only game directory: status $status; stderr: $err"
said=$(grep -c "settings" <<<"$err")
[[ $said == 1 ]] || fail "the settings were spoken of $said times, not once: $err"
grep -q "the settings were not saved: .*$reason" <<<"$err" ||
  fail "no reason why the settings were not saved: $err"
[[ $(od -An -tx1 "$games/CONFIG.BOT") == "$before" ]] || fail "CONFIG.BOT changed"

wt_finish "the launcher on a read-only game directory: all checks passed"
