#!/bin/sh
# Starts Botling Nim in the player's own game directory. The program reads
# its image files and keeps CONFIG.BOT in its current directory, and an
# installation's share directory is not writable, so each player gets
# ${XDG_DATA_HOME:-~/.local/share}/botling-nim: links to the installed image
# files (refreshed at every start, so an upgrade is picked up) and a
# CONFIG.BOT of their own, copied from the installed one the first time.
# Screenshots (Print Screen) land there too.
set -eu

here=$(dirname "$(readlink -f "$0")")
program="$here/@BOTNIM_PROGRAM_FROM_BIN@/botnim"
shared="$here/@BOTNIM_DATA_FROM_BIN@"

if [ -n "${XDG_DATA_HOME:-}" ]; then
  games="$XDG_DATA_HOME/botling-nim"
elif [ -n "${HOME:-}" ]; then
  games="$HOME/.local/share/botling-nim"
else
  echo "botnim: neither XDG_DATA_HOME nor HOME is set; cannot choose a game directory" >&2
  exit 1
fi
mkdir -p "$games"

for image in "$shared"/*.BIN; do
  [ -e "$image" ] || continue
  ln -sfn "$image" "$games/$(basename "$image")"
done
if [ ! -e "$games/CONFIG.BOT" ] && [ -f "$shared/CONFIG.BOT" ]; then
  cp "$shared/CONFIG.BOT" "$games/CONFIG.BOT"
  chmod u+w "$games/CONFIG.BOT"
fi

cd "$games"
exec "$program" "$@"
