#!/usr/bin/env bash
# What the README and docs/ tell a newcomer to type or to expect holds:
# - the README's replay example, run as written from the top of a checkout,
#   works and writes only under build/ (nothing left untracked beside it);
# - a command the docs start with one of the project's own programs uses it
#   where it is: a bare name only for what `cmake --install` puts in bin/,
#   a build/ path for the tools that are never installed;
# - docs/hardening.md's table of fuzz targets has a row for each target in
#   tests/fuzz/.
#
# Usage: docs_agree.sh BUILD_DIR SOURCE_DIR. Exit 77 (skipped) when
# botnim-replay or the image files were not built.
set -uo pipefail
source "$(dirname "$0")/lib/window_test.sh"

build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
[[ -x $build/botnim-replay ]] || skip "botnim-replay was not built"
[[ -f $build/play/SCREEN.BIN ]] || skip "the image files are not in $build/play"

# The indented code blocks of a Markdown file, one command a line (a
# backslash at a line's end joins the next).
commands_of() {
  sed -n 's/^    \(.*\)$/\1/p' "$1" | sed -e ':a' -e '/\\$/{N;s/\\\n */ /;ba' -e '}'
}

# --- The README's replay example -----------------------------------------
example=$(sed -n '/^## Replay a game headless/,/^## [^R]/p' "$source_dir/README.md" >"$work/replay.md" &&
  commands_of "$work/replay.md" | head -n1)
[[ $example == "build/botnim-replay "* ]] || fail "the README's replay example is not a botnim-replay line: $example"
# A checkout's top as it stands after a build: build/ holds the program and
# the image files (links to the test's build, so nothing of it is written).
checkout=$work/checkout
mkdir -p "$checkout/build"
ln -s "$build/botnim-replay" "$checkout/build/botnim-replay"
ln -s "$build/play" "$checkout/build/play"
# The example's quoted key script is one argument.
mapfile -t argv < <(printf '%s\n' "$example" | xargs printf '%s\n')
(cd "$checkout" && "${argv[@]}" >"$work/example.out" 2>&1)
status=$?
[[ $status == 0 ]] || fail "the README's replay example ended with status $status: $(cat "$work/example.out")"
left=$(cd "$checkout" && find . -mindepth 1 -maxdepth 1 ! -name build)
[[ -z $left ]] || fail "the README's replay example left files beside build/: $left"
for arg in "${argv[@]}"; do
  case $arg in
    build/*.txt | build/*.png | build/*.wav)
      [[ -s $checkout/$arg ]] || fail "the README's replay example did not write $arg"
      ;;
  esac
done

# --- The project's programs where the docs call them ---------------------
cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1 ||
  fail "cmake --install: $(tail -n 5 "$work/install.log")"
for doc in "$source_dir/README.md" "$source_dir"/docs/*.md; do
  while read -r first _; do
    [[ $first == botnim* && $first != */* ]] || continue
    [[ -x $build/$first ]] || continue # not one of the programs built here
    [[ -x $work/prefix/bin/$first ]] ||
      fail "$(basename "$doc") runs \`$first\` by its bare name, but it is not installed: build/$first"
  done < <(commands_of "$doc")
done

# --- Every fuzz target in docs/hardening.md --------------------------------
for target in "$source_dir"/tests/fuzz/fuzz_*.cpp; do
  name=$(basename "$target" .cpp)
  grep -q "^| \`$name\` |" "$source_dir/docs/hardening.md" ||
    fail "docs/hardening.md's fuzz table has no row for $name"
done

wt_finish "the docs' replay example, program paths and fuzz table agree with the tree"
