#!/usr/bin/env bash
# The installed game as the README installs it: `cmake --install BUILD
# --prefix ~/.local` for a player whose HOME is scratch, then the launcher
# bin/botnim, run as a player would, must prepare the player's game
# directory (links to the installed image files, a CONFIG.BOT of their own,
# seeded once and kept afterwards, through another install too) and start
# the program there with its files found. The installed files and the
# player's directory are apart (both would be ~/.local/share/botling-nim
# otherwise); where an XDG_DATA_HOME makes them meet, the install and the
# launcher refuse, and say why. SDL's dummy video driver stands in for a display, so no X
# server is needed; SIGTERM ends each run the orderly way.
#
# Usage: window_install.sh BUILD_DIR SOURCE_DIR. Exit 77 (skipped) when the
# botnim program or the image files were not built.
set -uo pipefail
source "$(dirname "$0")/lib/window_test.sh"

build=$(cd "$1" && pwd)
[[ -x $build/botnim ]] || skip "botnim was not built"
images=("$build"/play/*.BIN)
((${#images[@]} == 42)) || skip "the image files are not in $build/play"
command -v inotifywait >/dev/null || skip "inotifywait (inotify-tools) is not installed"

prefix=$work/home/.local
# install [XDG_DATA_HOME]: the README's install line as the player runs it.
install() {
  env -u XDG_DATA_HOME HOME="$work/home" ${1:+XDG_DATA_HOME="$1"} \
    cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1
}
install || { cat "$work/install.log"; echo "FAIL: cmake --install"; exit 1; }
launcher=$prefix/bin/botnim
[[ -x $launcher ]] || fail "no launcher at bin/botnim"
program=$(find "$prefix" -path '*/libexec/*' -name botnim -type f | head -n1)
[[ -x $program ]] || fail "no program under libexec"
shared=$prefix/share/games/botling-nim
installed=("$shared"/*.BIN)
((${#installed[@]} == 42)) || fail "share/games/botling-nim holds ${#installed[@]} image files, not 42"
[[ -f $shared/CONFIG.BOT ]] || fail "share/games/botling-nim holds no CONFIG.BOT"

# Runs the launcher as a player with data home $1 until it has read the last
# image file (SCREEN.BIN, which it then draws for the menu) or ended by
# itself, then asks it to stop. Sets `out` to what it printed. (It runs in
# this shell, so that its failures count.)
screen_read() { grep -qx SCREEN.BIN "$work/reads.txt"; }
ended_or_screen_read() { wt_is_gone "$game_pid" || screen_read; }
play_once() {
  : >"$work/reads.txt"
  inotifywait -q -m -e close_nowrite --format %f "$shared" >"$work/reads.txt" 2>/dev/null &
  local watch_pid=$!
  wt_track "$watch_pid"
  # The watch is in place once it has noticed a read of its own.
  wt_wait_until 10 bash -c "cat '$shared/CONFIG.BOT' >/dev/null; grep -q CONFIG.BOT '$work/reads.txt'" ||
    fail "the watch on $shared did not start"
  env -i PATH="$PATH" HOME="$work/home" ${1:+XDG_DATA_HOME="$1"} SDL_VIDEODRIVER=dummy \
    SDL_AUDIODRIVER=dummy "$launcher" >"$work/stdout.txt" 2>"$work/stderr.txt" &
  game_pid=$!
  wt_track "$game_pid"
  wt_wait_until 20 ended_or_screen_read || fail "the launcher's run did not read its image files"
  kill -TERM "$game_pid" 2>/dev/null
  wt_wait_for_exit "$game_pid" 20
  kill "$watch_pid" 2>/dev/null
  [[ $status == 0 ]] || fail "the launcher's run ended with status $status: $(cat "$work/stderr.txt")"
  out=$(cat "$work/stdout.txt")
}

# First run, default place: ~/.local/share/botling-nim.
play_once ""
games=$work/home/.local/share/botling-nim
[[ -z $out ]] || fail "the first run printed: $out (were the image files found?)"
for image in "${installed[@]}"; do
  name=$(basename "$image")
  [[ -L $games/$name && $(readlink -f "$games/$name") == $(readlink -f "$image") ]] ||
    fail "$games/$name is not a link to the installed $name"
done
[[ -f $games/CONFIG.BOT && ! -L $games/CONFIG.BOT ]] || fail "no CONFIG.BOT of the player's own"
cmp -s "$games/CONFIG.BOT" "$shared/CONFIG.BOT" || fail "the first CONFIG.BOT is not the installed one"
[[ -w $games/CONFIG.BOT ]] || fail "the player's CONFIG.BOT is not writable"

# The player's settings are theirs: a second run keeps them.
printf '\x88\x13\x03\x00\x1c\x00' >"$games/CONFIG.BOT"
play_once ""
[[ $(od -An -tx1 "$games/CONFIG.BOT") == " 88 13 03 00 1c 00" ]] ||
  fail "a second run did not keep the player's CONFIG.BOT: $(od -An -tx1 "$games/CONFIG.BOT")"

# Installing again (an upgrade) keeps them too.
install || fail "a second install failed: $(cat "$work/install.log")"
play_once ""
[[ $(od -An -tx1 "$games/CONFIG.BOT") == " 88 13 03 00 1c 00" ]] ||
  fail "another install did not keep the player's CONFIG.BOT: $(od -An -tx1 "$games/CONFIG.BOT")"

# A data home that is the installation's share/games would make the two
# directories one: the install copies nothing, the launcher starts nothing.
meeting=$prefix/share/games
printf '\x88\x13\x03\x00\x1c\x00' >"$shared/CONFIG.BOT.player"
cp "$shared/CONFIG.BOT.player" "$shared/CONFIG.BOT"
if install "$meeting"; then
  fail "an install into the player's own game directory went ahead"
fi
grep -q "is your own game" "$work/install.log" ||
  fail "the refused install did not say why: $(cat "$work/install.log")"
cmp -s "$shared/CONFIG.BOT.player" "$shared/CONFIG.BOT" || fail "the refused install replaced CONFIG.BOT"
rm "$shared/CONFIG.BOT.player"
timeout 20 env -i PATH="$PATH" HOME="$work/home" XDG_DATA_HOME="$meeting" SDL_VIDEODRIVER=dummy \
  SDL_AUDIODRIVER=dummy "$launcher" >"$work/stdout.txt" 2>"$work/stderr.txt"
status=$?
[[ $status == 1 ]] || fail "the launcher with its own files as the game directory: status $status"
grep -q "where the game's files are installed" "$work/stderr.txt" ||
  fail "the launcher did not say why it stopped: $(cat "$work/stderr.txt")"
for image in "${installed[@]}"; do
  [[ -f $image && ! -L $image ]] || fail "$image is no longer the installed file"
done
install || fail "installing back failed: $(cat "$work/install.log")"

# XDG_DATA_HOME decides the place when it is set.
play_once "$work/xdg"
[[ -f $work/xdg/botling-nim/CONFIG.BOT && -L $work/xdg/botling-nim/SCREEN.BIN ]] ||
  fail "with XDG_DATA_HOME set the game directory is not \$XDG_DATA_HOME/botling-nim"

# Without the image files the program says so (the links dangle).
mv "$shared/SCREEN.BIN" "$work/SCREEN.BIN"
play_once ""
[[ $out == "Cannot Load Necessary Files." ]] || fail "with SCREEN.BIN missing the program printed: $out"

wt_finish "installation: all checks passed"
