#!/usr/bin/env bash
# The README's commands in the order a newcomer may run them, in one build
# tree of the test's own: `scripts/web.sh` first (it makes the native tree
# without the window), then `scripts/play.sh`, which must give that tree the
# window and build the game, then the README's install line `cmake
# --install build --prefix ~/.local`, which must find everything it installs
# in the tree play.sh built, keep the player's settings play.sh's game left,
# and give a launcher that starts the game. The page's own emscripten build
# is left out: a stand-in emcmake stops web.sh once the native tree is made.
# HOME is scratch, SDL's dummy drivers stand in for a display.
#
# CTest labels: no-sanitizer
#
# Usage: readme_order.sh BUILD_DIR SOURCE_DIR. Exit 77 (skipped) when the
# packages of install-deps' --web and --play groups are not all installed.
set -uo pipefail
source "$(dirname "$0")/lib/window_test.sh"

source_dir=$(cd "$2" && pwd)
missing=$(bash "$source_dir/scripts/install-deps.sh" --print --web --play)
[[ -z $missing ]] || skip "not installed: $missing"
command -v inotifywait >/dev/null || skip "inotifywait (inotify-tools) is not installed"

tree=$work/build
home=$work/home
mkdir -p "$work/bin" "$home"
printf '#!/bin/sh\necho "emcmake: the page is not built by this test" >&2\nexit 1\n' >"$work/bin/emcmake"
chmod 755 "$work/bin/emcmake"
# As the player: their HOME, no XDG_DATA_HOME of the machine's.
as_player() { env -u XDG_DATA_HOME HOME="$home" BOTNIM_NATIVE_BUILD="$tree" BOTNIM_WEB_BUILD="$work/web" "$@"; }

as_player PATH="$work/bin:$PATH" bash "$source_dir/scripts/web.sh" build >"$work/web.txt" 2>&1
grep -q "failed: emcmake" "$work/web.txt" || {
  cat "$work/web.txt"
  echo "FAIL: web.sh did not get as far as the page's build"
  exit 1
}

as_player BOTNIM_PLAY_BUILD="$tree" bash "$source_dir/scripts/play.sh" --version >"$work/play.txt" 2>&1
status=$?
[[ $status == 0 ]] || fail "play.sh after web.sh: status $status: $(tail -n 20 "$work/play.txt")"
games=$home/.local/share/botling-nim
[[ -f $games/CONFIG.BOT ]] || fail "play.sh left no CONFIG.BOT in $games"
# The player's game changed the palette.
printf '\x88\x13\x03\x00\x1c\x00' >"$games/CONFIG.BOT"

prefix=$home/.local
as_player cmake --install "$tree" --prefix "$prefix" >"$work/install.txt" 2>&1 ||
  fail "the README's install line after play.sh: $(grep -i error "$work/install.txt")"
[[ $(od -An -tx1 "$games/CONFIG.BOT") == " 88 13 03 00 1c 00" ]] ||
  fail "the install replaced the player's CONFIG.BOT: $(od -An -tx1 "$games/CONFIG.BOT")"
[[ -x $prefix/bin/botnim-replay ]] || fail "the install has no botnim-replay"

# The installed game starts: it reads the last image file the menu needs
# (SCREEN.BIN) through the player's link, and is still running.
shared=$prefix/share/games/botling-nim
inotifywait -q -m -e close_nowrite --format %f "$shared" >"$work/reads.txt" 2>/dev/null &
wt_track $!
wt_wait_until 10 bash -c "cat '$shared/CONFIG.BOT' >/dev/null; grep -q CONFIG.BOT '$work/reads.txt'" ||
  fail "the watch on $shared did not start"
env -i PATH="$PATH" HOME="$home" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$prefix/bin/botnim" \
  >"$work/stdout.txt" 2>"$work/stderr.txt" &
game=$!
wt_track $game
screen_read() { wt_is_gone "$game" || grep -qx SCREEN.BIN "$work/reads.txt"; }
wt_wait_until 20 screen_read || fail "the installed game did not read its image files"
wt_is_gone "$game" && fail "the installed game ended: $(cat "$work/stdout.txt" "$work/stderr.txt")"
kill -TERM "$game" 2>/dev/null
wt_wait_for_exit "$game" 20
[[ $status == 0 ]] || fail "the installed game ended with status $status: $(cat "$work/stderr.txt")"
[[ -z $(cat "$work/stdout.txt") ]] || fail "the installed game printed: $(cat "$work/stdout.txt")"
[[ $(readlink -f "$games/SCREEN.BIN") == $(readlink -f "$shared/SCREEN.BIN") ]] ||
  fail "the player's SCREEN.BIN is not a link to the installed one"
[[ $(od -An -tx1 "$games/CONFIG.BOT") == " 88 13 03 00 1c 00" ]] ||
  fail "the installed game did not keep the player's CONFIG.BOT"

wt_finish "web.sh, play.sh, the install and the installed game, in that order: all hold"
