#!/usr/bin/env bash
# Installs what is missing, builds only what playing and installing need
# (the program, its image files and the first CONFIG.BOT, the replay tool,
# icons and man pages; no tests) and starts the game in the player's
# own game directory, as the installed launcher does: the build's play/
# directory is never played in, so playing changes nothing the build ships or
# the tests use. Options after the script's name go to botnim (--help).
#   BOTNIM_PLAY_BUILD   the build directory (default: build)
#   BOTNIM_JOBS         compilers at once (default: nproc)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BOTNIM_PLAY_BUILD:-build}
bash scripts/install-deps.sh --play

if [[ ! -x $build/botnim ]]; then
  echo "play.sh: building the game into $build/ (first time: about a minute on 2 cores," \
    "much less on more)..." >&2
else
  echo "play.sh: bringing $build/ up to date..." >&2
fi
start=$SECONDS
# A new build directory leaves out the tests and benchmarks, whose libraries
# playing does not install; an existing one keeps its configuration, but is
# given the window if it was made without (scripts/web.sh makes its tree so).
if [[ ! -f $build/CMakeCache.txt ]]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBOTNIM_TESTS=OFF -DBOTNIM_BENCH=OFF >/dev/null
elif ! grep -qx 'BOTNIM_WITH_SDL:BOOL=ON' "$build/CMakeCache.txt"; then
  cmake -S . -B "$build" -DBOTNIM_WITH_SDL=ON >/dev/null
fi
# The game and whatever `cmake --install` takes from the tree besides (the
# replay tool, icons, man pages), so that the README's install line works
# after this script: a few seconds more than the game alone.
cmake --build "$build" -j "${BOTNIM_JOBS:-$(nproc)}" --target botnim_installable \
  >"$build/play-build.log" 2>&1 || {
  tail -n 30 "$build/play-build.log" >&2
  echo "play.sh: the build failed; the whole log is $build/play-build.log" >&2
  exit 1
}
echo "play.sh: built in $((SECONDS - start)) s" >&2

# The player's game directory: links to the build's image files (refreshed
# at every start) and a CONFIG.BOT of their own, copied the first time.
games=${XDG_DATA_HOME:-$HOME/.local/share}/botling-nim
mkdir -p "$games"
build_path=$(realpath "$build")
for image in "$build_path"/play/*.BIN; do
  ln -sfn "$image" "$games/$(basename "$image")"
done
if [[ ! -e $games/CONFIG.BOT ]]; then
  cp "$build/settings/CONFIG.BOT" "$games/CONFIG.BOT"
  chmod u+w "$games/CONFIG.BOT"
fi
echo "play.sh: playing in $games (settings, screenshots)" >&2
exec "$build/botnim" --dir "$games" "$@"
