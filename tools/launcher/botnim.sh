#!/bin/sh
# Starts Botling Nim in the player's own game directory. The program reads
# its image files and keeps CONFIG.BOT in its current directory, and an
# installation's share directory is not writable, so each player gets
# $XDG_DATA_HOME/botling-nim (~/.local/share/botling-nim when XDG_DATA_HOME
# is unset, empty or, as the XDG base directory rules say, not an absolute
# path): links to the installed image files (refreshed at every start, so an
# upgrade is picked up) and a CONFIG.BOT of their own, copied from the
# installed one when there is none (or only a link to nothing). An empty
# CONFIG.BOT is the player's, and the game reads it as it is. Screenshots
# (Print Screen) land there too.
set -eu

here=$(dirname "$(readlink -f "$0")")
program="$here/@BOTNIM_PROGRAM_FROM_BIN@/botnim"
shared="$here/@BOTNIM_DATA_FROM_BIN@"

# --help and --version only print: they need no game directory, so none is
# made for them. (The values of --dir, --scale and --record are skipped, so
# that a recording named --help is still a game.)
skip_value=0
for arg in "$@"; do
  if [ "$skip_value" = 1 ]; then
    skip_value=0
    continue
  fi
  case $arg in
    --dir | --scale | --record) skip_value=1 ;;
    --help | -h | --version) exec "$program" "$@" ;;
  esac
done

case ${XDG_DATA_HOME:-} in
  /*) games="$XDG_DATA_HOME/botling-nim" ;;
  *)
    case ${HOME:-} in
      /*) games="$HOME/.local/share/botling-nim" ;;
      *)
        echo "botnim: neither XDG_DATA_HOME nor HOME is an absolute path; cannot choose a game directory" >&2
        exit 1
        ;;
    esac
    ;;
esac
# The installed files' own directory is never a player's (an XDG_DATA_HOME
# that is the installation's share/games): the game would write the
# installed CONFIG.BOT and each image would be linked to itself.
if [ "$(readlink -f -- "$games")" = "$(readlink -f -- "$shared")" ]; then
  echo "botnim: $games is where the game's files are installed, not a game directory of your own;" \
    "set XDG_DATA_HOME to another directory" >&2
  exit 1
fi
mkdir -p -- "$games"

# A game directory that cannot be written (a read-only mount, a folder the
# player locked) is played as it stands: its links and settings are left as
# they are, and the program says at the end, once, why the settings were
# not saved.
if [ -w "$games" ]; then
  for image in "$shared"/*.BIN; do
    [ -e "$image" ] || continue
    ln -sfn -- "$image" "$games/${image##*/}"
  done
fi
# A CONFIG.BOT that is missing, or a link to nothing, is made anew from the
# installed one: copied beside it under a name of our own and renamed into
# place, so that a failed copy (a full disk) never leaves an empty file the
# game would read as settings, and a dangling link is replaced, not written
# through.
settings="$games/CONFIG.BOT"
if [ -w "$games" ] && [ ! -e "$settings" ] && [ -f "$shared/CONFIG.BOT" ]; then
  copy=$(mktemp "$games/.CONFIG.BOT.XXXXXX") || copy=""
  if [ -n "$copy" ] && cp -- "$shared/CONFIG.BOT" "$copy" && chmod 644 -- "$copy" &&
    mv -f -- "$copy" "$settings"; then
    :
  else
    [ -z "$copy" ] || rm -f -- "$copy"
    echo "botnim: could not copy the first CONFIG.BOT into $games; the game starts with its own settings" >&2
  fi
fi

# The program's hint for missing image files names where they are installed
# rather than sending the player to this launcher.
BOTNIM_INSTALLED_FILES=$(readlink -f -- "$shared") || BOTNIM_INSTALLED_FILES=$shared
export BOTNIM_INSTALLED_FILES
# The game directory is given with --dir rather than entered here, so that a
# relative path the player names (--record game.keys) stays where they
# started; a --dir of their own comes later and wins.
exec "$program" --dir "$games" "$@"
