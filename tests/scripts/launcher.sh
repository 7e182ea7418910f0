#!/usr/bin/env bash
# The installed launcher (bin/botnim from `cmake --install`) and the game
# directory it prepares, with the program replaced by a stand-in that
# prints where it was started, with which arguments, so every case is
# quick:
# - XDG_DATA_HOME is used only when it is an absolute path: a relative one
#   or one starting with a dash is ignored, as the XDG rules say;
# - --help and --version start the program and create nothing;
# - a missing CONFIG.BOT, or a link to nothing, is copied from the installed
#   one (the link replaced, its target never made); an empty one, and the
#   player's own settings, are kept;
# - when the copy cannot be made (a full disk) no empty CONFIG.BOT is left;
# and then, with the real program under SDL's dummy drivers, the hint for
# missing image files names the installed files rather than the launcher.
#
# Usage: launcher.sh BUILD_DIR SOURCE_DIR. Exit 77 (skipped) when botnim was
# not built.
set -uo pipefail
source "$(dirname "$0")/lib/window_test.sh"

build=$(cd "$1" && pwd)
[[ -x $build/botnim && -f $build/launcher/botnim ]] || skip "botnim was not built"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; echo "FAIL: cmake --install"; exit 1; }
launcher=$prefix/bin/botnim
program=$prefix/libexec/botling-nim/botnim
shared=$prefix/share/games/botling-nim
[[ -x $launcher && -x $program && -f $shared/CONFIG.BOT ]] || fail "the installation has no launcher, program or CONFIG.BOT"
mv "$program" "$program.real"
cat >"$program" <<'STUB'
#!/bin/sh
echo "dir=$(pwd)"
echo "args=$*"
STUB
chmod 755 "$program"

# Runs the launcher with a clean environment plus the assignments given
# before "--", then the launcher's arguments; sets out, err and status.
run() {
  local assignments=()
  while (($# > 0)) && [[ $1 != -- ]]; do assignments+=("$1"); shift; done
  shift
  out=$(cd "$work/cwd" && env -i PATH="$PATH" "${assignments[@]}" "$launcher" "$@" 2>"$work/err")
  status=$?
  err=$(cat "$work/err")
}
mkdir -p "$work/cwd"
fresh_home() { rm -rf "$work/home" "$work/cwd" "$work/xdg"; mkdir -p "$work/home" "$work/cwd"; }

# --- Where the game directory goes ---------------------------------------
# name | XDG_DATA_HOME (- for unset) | the game directory expected
while IFS='|' read -r name xdg expected; do
  [[ -n $name ]] || continue
  fresh_home
  expected=${expected//@HOME/$work/home}
  expected=${expected//@XDG/$work/xdg}
  xdg_setting=()
  [[ $xdg == - ]] || xdg_setting=("XDG_DATA_HOME=${xdg//@XDG/$work/xdg}")
  run HOME="$work/home" "${xdg_setting[@]}" -- --scale 2
  [[ $status == 0 ]] || fail "$name: status $status: $err"
  # The game directory is named with --dir; the program starts where the
  # player did, so relative paths they give stay theirs.
  [[ $out == "dir=$work/cwd"$'\n'"args=--dir $expected --scale 2" ]] || fail "$name: the program ran with: $out"
  [[ -z $err ]] || fail "$name: the launcher said: $err"
  [[ -L $expected/SCREEN.BIN && -f $expected/CONFIG.BOT ]] || fail "$name: $expected was not prepared"
  [[ -z $(ls -A "$work/cwd") ]] || fail "$name: the launcher made $(ls -A "$work/cwd") in the current directory"
done <<'CASES'
unset|-|@HOME/.local/share/botling-nim
empty||@HOME/.local/share/botling-nim
absolute|@XDG|@XDG/botling-nim
relative|games/data|@HOME/.local/share/botling-nim
dash|-n|@HOME/.local/share/botling-nim
dash-path|--help/x|@HOME/.local/share/botling-nim
CASES

# No absolute place at all: said, status 1, nothing made.
fresh_home
run HOME=relative-home XDG_DATA_HOME=-p --
[[ $status == 1 && $err == *"nor HOME is an absolute path"* ]] || fail "without an absolute HOME: status $status, $err"
[[ -z $(ls -A "$work/cwd") ]] || fail "without an absolute HOME the launcher made $(ls -A "$work/cwd")"

# --- --help and --version create nothing ---------------------------------
for args in "--help" "--version" "-h" "--scale 3 --version" "--dir /nowhere --help"; do
  fresh_home
  # shellcheck disable=SC2086 # the arguments are split on purpose
  run HOME="$work/home" XDG_DATA_HOME="$work/xdg" -- $args
  [[ $status == 0 && $out == *"args=$args" ]] || fail "botnim $args: status $status, $out"
  [[ ! -e $work/xdg && -z $(ls -A "$work/home") ]] || fail "botnim $args made $(find "$work/xdg" "$work/home" -mindepth 1 2>/dev/null | head -n3)"
done
# A recording named --help is a game, not a request for help.
fresh_home
run HOME="$work/home" -- --record --help
[[ -d $work/home/.local/share/botling-nim ]] || fail "botnim --record --help prepared no game directory"

# --- CONFIG.BOT: repaired when missing or dangling, kept otherwise ----------
games=$work/home/.local/share/botling-nim
# name | what is there before | the bytes expected after ("shipped" for the installed ones)
while IFS='|' read -r name before expected; do
  [[ -n $name ]] || continue
  fresh_home
  mkdir -p "$games"
  case $before in
    missing) ;;
    dangling) ln -s "$work/home/gone/CONFIG.BOT" "$games/CONFIG.BOT" ;;
    empty) : >"$games/CONFIG.BOT" ;;
    own) printf '\x88\x13\x03\x00\x1c\x00' >"$games/CONFIG.BOT" ;;
  esac
  run HOME="$work/home" --
  [[ $status == 0 ]] || fail "$name: status $status: $err"
  if [[ $expected == shipped ]]; then
    [[ -f $games/CONFIG.BOT && ! -L $games/CONFIG.BOT ]] || fail "$name: CONFIG.BOT is not a file of the player's own"
    cmp -s "$games/CONFIG.BOT" "$shared/CONFIG.BOT" || fail "$name: CONFIG.BOT is not the installed one"
    [[ -w $games/CONFIG.BOT ]] || fail "$name: CONFIG.BOT is not writable"
  else
    got=$(od -An -tx1 "$games/CONFIG.BOT" | tr -s ' \n' ' ' | sed 's/^ //;s/ $//')
    [[ $got == "$expected" ]] || fail "$name: CONFIG.BOT holds '$got', not '$expected'"
  fi
  [[ ! -e $work/home/gone ]] || fail "$name: the launcher wrote through the dangling link"
  leftovers=$(find "$games" -name '.CONFIG.BOT.*')
  [[ -z $leftovers ]] || fail "$name: the launcher left $leftovers"
done <<'CASES'
missing|missing|shipped
dangling|dangling|shipped
empty|empty|
own|own|88 13 03 00 1c 00
CASES

# A full disk: the copy fails, the launcher says so, the game still starts,
# and no empty CONFIG.BOT is left for it to read. Needs a small file system
# of its own (root).
if [[ $(id -u) == 0 ]] && mkdir -p "$work/small" && mount -t tmpfs -o size=64k,nr_inodes=200 tmpfs "$work/small" 2>/dev/null; then
  fresh_home
  run HOME="$work/home" XDG_DATA_HOME="$work/small" --
  small_games=$work/small/botling-nim
  rm -f "$small_games/CONFIG.BOT"
  dd if=/dev/zero of="$work/small/filler" bs=4k 2>/dev/null
  run HOME="$work/home" XDG_DATA_HOME="$work/small" --
  [[ $status == 0 && $out == *"args=--dir $small_games" ]] || fail "on a full disk: status $status, $out"
  [[ $err == *"could not copy the first CONFIG.BOT"* ]] || fail "on a full disk the launcher said: $err"
  [[ ! -e $small_games/CONFIG.BOT ]] || fail "on a full disk a CONFIG.BOT of $(stat -c %s "$small_games/CONFIG.BOT") bytes was left"
  [[ -z $(find "$small_games" -name '.CONFIG.BOT.*') ]] || fail "on a full disk the launcher left its copy"
  umount "$work/small"
else
  echo "the full-disk case needs root and a tmpfs mount; left out"
fi

# --- The real program's hint for missing files ----------------------------
mv "$program.real" "$program"
fresh_home
mkdir -p "$work/empty"
out=$(cd "$work/cwd" && env -i PATH="$PATH" HOME="$work/home" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  timeout 20 "$launcher" --dir "$work/empty" 2>"$work/err")
status=$?
err=$(cat "$work/err")
[[ $out == "Cannot Load Necessary Files." ]] || fail "botnim --dir EMPTY through the launcher printed: $out"
[[ $err == *"cannot open HEAD_A.BIN in $work/empty"* && $err == *"installed in $(readlink -f "$shared")"* ]] ||
  fail "the hint through the launcher: $err"
[[ $err != *"use the installed launcher"* ]] || fail "the hint sends the player to the launcher just used: $err"
# Started directly, it still points to the launcher.
err=$(cd "$work/empty" && env -i PATH="$PATH" HOME="$work/home" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  timeout 20 "$program" 2>&1 >/dev/null)
[[ $err == *"or use the installed launcher"* ]] || fail "the hint of the program started directly: $err"

wt_finish "launcher: game directory, --help/--version, CONFIG.BOT repair and the hint all hold"
