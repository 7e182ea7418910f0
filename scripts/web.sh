#!/usr/bin/env bash
# The game in a web page.
#   bash scripts/web.sh          installs what is missing, builds, serves the
#                                site on localhost and prints its address
#   bash scripts/web.sh build    the same without serving: build-web/site/
#   bash scripts/web.sh test     builds, then runs the browser tests
# The native build (build/, or BOTNIM_NATIVE_BUILD) supplies the font table,
# the 42 game files and botnim-replay; the page itself is built with
# Debian's emscripten into build-web/ (or BOTNIM_WEB_BUILD). PORT picks the
# server's port (default: a free one).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
mode=${1:-serve}
case "$mode" in
  serve | build | test) ;;
  *)
    echo "usage: bash scripts/web.sh [serve|build|test]" >&2
    exit 2
    ;;
esac
native=${BOTNIM_NATIVE_BUILD:-$root/build}
web=${BOTNIM_WEB_BUILD:-$root/build-web}

# Debian's packages: the native tools' dependencies, emscripten, node, and
# for the tests the headless browser.
if [[ $mode == test ]]; then bash scripts/install-deps.sh --web-test; else bash scripts/install-deps.sh --web; fi

jobs=${BOTNIM_JOBS:-$(nproc)}
# The native tools and files the page takes (no need for the whole build).
if [[ ! -f $native/CMakeCache.txt ]]; then
  cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBOTNIM_WITH_SDL=OFF -DBOTNIM_TESTS=OFF \
    -DBOTNIM_BENCH=OFF >/dev/null
fi
cmake --build "$native" -j "$jobs" --target botnim_font botnim_game_files botnim_settings_file \
  botnim-replay

# emcc needs Debian's node modules (acorn) for its optimiser.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S hosts/web -B "$web" -DCMAKE_BUILD_TYPE=Release -DBOTNIM_NATIVE_BUILD="$native" \
  >/dev/null
cmake --build "$web" -j "$jobs"
echo "The site is in $web/site"

case "$mode" in
  serve)
    echo "Serving it; open the address below (Ctrl+C ends)."
    exec node hosts/web/serve.mjs "$web/site" "${PORT:-0}"
    ;;
  test)
    cd tests/web
    if [[ ! -d node_modules/playwright-core ]] || [[ package-lock.json -nt node_modules ]]; then
      npm ci --no-audit --no-fund --loglevel=error
    fi
    exec node web_test.mjs --site "$web/site" --native "$native"
    ;;
esac
