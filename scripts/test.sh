#!/usr/bin/env bash
# Installs what is missing, builds the project twice (normal, and with
# AddressSanitizer and UndefinedBehaviorSanitizer), both with warnings as
# errors, builds the fuzz targets with clang, and runs every test: the
# normal build's, the sanitizer build's, then on their own the two long ones
# (the Debian package built and installed in a clean root, and the long
# soak), then the web page's in a browser. A failing step does not stop the
# later ones; the status is 1 when any failed.
# Benchmarks are built by scripts/bench.sh alone.
#
#   bash scripts/test.sh [-j N]
#     -j N, --jobs=N     compilers and tests at once (default: BOTNIM_JOBS,
#                        else every core this may use, nproc); the package
#                        test's build and the page's build use as many
#   BOTNIM_SOAK_TICKS    the long soak's length in animation ticks
#                        (default 1000000, under a minute)
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${BOTNIM_JOBS:-$(nproc)}
while (($# > 0)); do
  case $1 in
    -j) jobs=${2:?-j takes a number}; shift 2 ;;
    -j*) jobs=${1#-j}; shift ;;
    --jobs=*) jobs=${1#--jobs=}; shift ;;
    *) echo "usage: bash scripts/test.sh [-j N]" >&2; exit 2 ;;
  esac
done
[[ $jobs =~ ^[1-9][0-9]*$ ]] || { echo "test.sh: the job count must be a whole number, not \"$jobs\"" >&2; exit 2; }
# The scripts and tests that build (the package, the page) read it too.
export BOTNIM_JOBS=$jobs

started=$SECONDS
step() { echo "== $* [$((SECONDS - started)) s] =="; }
failed=()
# The summary comes last however the run ends: a step that cannot run is a
# failed step, not the end of the command.
summary() {
  step "done"
  if ((${#failed[@]} > 0)); then
    printf 'FAILED: %s\n' "${failed[@]}"
    exit 1
  fi
  echo "every step passed"
  exit 0
}

# Everything at once, the page's too: one install, or one line of advice.
bash scripts/install-deps.sh --test --web-test || {
  failed+=("installing the Debian packages the tests need")
  summary
}

common=(-DBOTNIM_WERROR=ON -DBOTNIM_BENCH=OFF)
# Each tree is told all it needs, whichever script made it first: play.sh
# makes build/ without the tests, web.sh without the window.
built() {
  local what=$1 dir=$2
  shift 2
  if cmake -S . -B "$dir" "$@" "${common[@]}" >/dev/null && cmake --build "$dir" -j "$jobs"; then
    return 0
  fi
  failed+=("building $what")
  return 1
}
step "building (normal, sanitizers, fuzz targets) with $jobs jobs"
normal=0 sanitized=0
built "the normal tree" build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBOTNIM_TESTS=ON -DBOTNIM_WITH_SDL=ON &&
  normal=1
built "the sanitizer tree" build-asan -DCMAKE_BUILD_TYPE=Debug -DBOTNIM_SANITIZE=ON -DBOTNIM_TESTS=ON \
  -DBOTNIM_WITH_SDL=ON && sanitized=1
CC=clang CXX=clang++ built "the fuzz targets" build/fuzz-build -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBOTNIM_FUZZ=ON -DBOTNIM_TESTS=OFF -DBOTNIM_WITH_SDL=OFF || true

# The package test builds a tree of its own with every job and the soak runs
# for most of a minute: beside the other tests they would only slow them.
long_ones='^(package|soak)$'
if ((normal)); then
  step "tests"
  ctest --test-dir build --output-on-failure -j "$jobs" -LE "$long_ones" || failed+=("tests")
fi
if ((sanitized)); then
  step "tests under AddressSanitizer and UndefinedBehaviorSanitizer"
  ctest --test-dir build-asan --output-on-failure -j "$jobs" -LE no-sanitizer ||
    failed+=("tests under the sanitizers")
fi
if ((normal)); then
  step "the Debian package in a clean root, and the long soak"
  BOTNIM_SOAK_TICKS=${BOTNIM_SOAK_TICKS:-1000000} ctest --test-dir build --output-on-failure -j 2 --no-tests=error \
    -L "$long_ones" || failed+=("the package and the long soak")
fi

# The web page: its own build with emscripten, tests in a headless browser.
step "the web page in a browser"
bash scripts/web.sh test || failed+=("the web page")

summary
