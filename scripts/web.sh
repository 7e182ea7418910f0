#!/usr/bin/env bash
# The game in a web page.
#   bash scripts/web.sh          installs what is missing, builds, serves the
#                                site on localhost and prints its address
#   bash scripts/web.sh build    the same without serving: build-web/site/
#   bash scripts/web.sh test     builds, then runs the browser tests (headless,
#                                headed under Xvfb, axe-core and Lighthouse)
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
# for the tests the headless browser, the headed one with an X server of its
# own and real key events.
bash scripts/install-deps.sh
packages=(emscripten nodejs)
if [[ $mode == test ]]; then packages+=(npm chromium-headless-shell chromium xvfb xdotool); fi
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
    # A node from elsewhere (nodesource) also provides npm.
    if [[ $p == npm ]] && command -v npm >/dev/null; then continue; fi
    missing+=("$p")
  fi
done
if ((${#missing[@]} > 0)); then
  sudo=()
  if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    "${missing[@]}"
fi

jobs=$(nproc)
# The native tools and files the page takes (no need for the whole build).
if [[ ! -f $native/CMakeCache.txt ]]; then
  cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$native" -j "$jobs" --target botnim_font botnim_game_files botnim_settings_file \
  botnim-replay botnim-sprites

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
    if [[ ! -d node_modules/lighthouse ]] || [[ package-lock.json -nt node_modules ]]; then
      npm ci --no-audit --no-fund --loglevel=error
    fi
    # The headless suite, the headed one (a window on an X server of its
    # own), axe-core and the key tables side by side; then Lighthouse, whose
    # performance score times the page's main thread, alone.
    export BOTNIM_SITE="$web/site" BOTNIM_NATIVE="$native"
    node --test --test-concurrency=4 web_test.mjs headed_test.mjs axe_test.mjs key_table_test.mjs
    exec node --test lighthouse_test.mjs
    ;;
esac
