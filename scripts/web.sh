#!/usr/bin/env bash
# The game in a web page.
#   bash scripts/web.sh [serve] [--host ADDR] [--frame-ancestors SOURCES]
#                                installs what is missing, builds, serves the
#                                site and prints its address last; on
#                                localhost unless --host names an address of
#                                this machine (a LAN address, or 0.0.0.0 for
#                                all of them, for phones); SOURCES are the
#                                pages that may embed it in a frame ('self'
#                                unless told)
#   bash scripts/web.sh build    the same without serving: build-web/site/
#                                and the whole game in one file,
#                                build-web/botling-nim.html
#   bash scripts/web.sh test     builds, then runs the browser tests (headless,
#                                headed under Xvfb in Chromium, Firefox and
#                                WebKitGTK, axe-core and Lighthouse)
# The native build (build/, or BOTNIM_NATIVE_BUILD) supplies the font table,
# the 42 game files and botnim-replay; the page itself is built with
# Debian's emscripten into build-web/ (or BOTNIM_WEB_BUILD). PORT picks the
# server's port (default: a free one). The build's output goes to
# build-web/build.log and is shown only when a step fails.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
mode=serve
host=127.0.0.1
frame_ancestors="'self'"
while (($# > 0)); do
  case "$1" in
    serve | build | test) mode=$1 ;;
    --host)
      host=${2:?--host needs an address}
      shift
      ;;
    --host=*) host=${1#--host=} ;;
    --frame-ancestors)
      frame_ancestors=${2:?--frame-ancestors needs sources}
      shift
      ;;
    --frame-ancestors=*) frame_ancestors=${1#--frame-ancestors=} ;;
    *)
      echo "usage: bash scripts/web.sh [serve|build|test] [--host ADDR] [--frame-ancestors SOURCES]" >&2
      exit 2
      ;;
  esac
  shift
done
native=${BOTNIM_NATIVE_BUILD:-$root/build}
web=${BOTNIM_WEB_BUILD:-$root/build-web}
mkdir -p "$web"
log=$web/build.log
: >"$log"

# Runs a step with its output in the log; on failure shows the log's end.
quietly() {
  if ! "$@" >>"$log" 2>&1; then
    echo "failed: $*" >&2
    tail -n 40 "$log" >&2
    exit 1
  fi
}

# Debian's packages the page needs, and only those (scripts/install-deps.sh's
# groups): the native tools' compiler, libpng and console fonts, emscripten
# and node; for the tests npm, Chromium (headless and headed), Firefox,
# WebKitGTK's WebDriver, an X server and a sound server.
if [[ $mode == test ]]; then bash scripts/install-deps.sh --web-test; else bash scripts/install-deps.sh --web; fi

jobs=${BOTNIM_JOBS:-$(nproc)}
echo "Building the native tools in $native and the page in $web (log: $log)"
# The native tools and files the page takes (no need for the whole build,
# nor for the window's libraries when the tree is made here).
if [[ ! -f $native/CMakeCache.txt ]]; then
  quietly cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBOTNIM_WITH_SDL=OFF \
    -DBOTNIM_TESTS=OFF -DBOTNIM_BENCH=OFF
fi
quietly cmake --build "$native" -j "$jobs" --target botnim_font botnim_game_files \
  botnim_settings_file botnim-replay botnim-sprites

# emcc needs Debian's node modules (acorn) for its optimiser.
export NODE_PATH=/usr/share/nodejs
quietly emcmake cmake -S hosts/web -B "$web" -DCMAKE_BUILD_TYPE=Release \
  -DBOTNIM_NATIVE_BUILD="$native"
quietly cmake --build "$web" -j "$jobs"
# The same program and data again, inside one page that opens from disk.
quietly node hosts/web/one_file.mjs "$web/site" "$web/botling-nim.html"
echo "The site is in $web/site; the whole game in one file: $web/botling-nim.html"

case "$mode" in
  serve)
    if [[ $host != 127.0.0.1 && $host != localhost && $host != ::1 ]]; then
      echo "Served on $host over plain http: the game plays, but offline play and" \
        "installing the page need https or localhost."
    fi
    echo "Serving it; open the address below (Ctrl+C ends)."
    exec node hosts/web/serve.mjs "$web/site" "${PORT:-0}" --host "$host" --frame-ancestors "$frame_ancestors"
    ;;
  test)
    cd tests/web
    if [[ ! -d node_modules/lighthouse ]] || [[ package-lock.json -nt node_modules ]]; then
      if (($(npm --version | cut -d. -f1) >= 10)); then
        quietly npm ci --no-audit --no-fund --loglevel=error
      else
        # Debian 12's npm 9 cannot read package.json's overrides (a dependency
        # asks for "latest", which it takes for a version range), and needs
        # them not: it installs exactly what the lock file pins. It installs
        # from a copy of package.json without them.
        staging=$(mktemp -d)
        node -e 'const fs = require("fs"); const p = JSON.parse(fs.readFileSync(process.argv[1]));
          delete p.overrides; fs.writeFileSync(process.argv[2], JSON.stringify(p, null, 2));' \
          package.json "$staging/package.json"
        cp package-lock.json "$staging/"
        (cd "$staging" && quietly npm ci --no-audit --no-fund --loglevel=error)
        rm -rf node_modules
        mv "$staging/node_modules" node_modules
        rm -rf "$staging"
      fi
    fi
    # The headless suites, the headed one (a window on an X server of its
    # own), axe-core, the key tables and the docs' figures side by side; then
    # the player's cases in each engine (Chromium, Firefox, WebKitGTK), the
    # three side by side, apart from the headed suite's timed loads; then
    # Lighthouse, whose performance score times the page's main thread,
    # alone. An engine that is not installed is skipped, its reason printed
    # with each case.
    export BOTNIM_SITE="$web/site" BOTNIM_NATIVE="$native"
    failed=0
    node --test --test-concurrency=4 web_test.mjs program_test.mjs headed_test.mjs axe_test.mjs sound_test.mjs \
      site_test.mjs key_table_test.mjs docs_figures_test.mjs keys_and_pads_test.mjs replay_test.mjs \
      replay_window_test.mjs share_headed_test.mjs || failed=1
    node --test --test-concurrency=3 player_chromium_test.mjs player_firefox_test.mjs \
      player_webkit_test.mjs || failed=1
    ((failed == 0)) || exit 1
    exec node --test lighthouse_test.mjs
    ;;
esac
