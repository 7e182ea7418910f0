#!/usr/bin/env bash
# The command line of botnim-sprites: each command works, and bad input gets
# a message on stderr, a non-zero exit and no output file.
# Arguments: BUILD_DIR SOURCE_DIR
set -u
build=$1
source=$2
tool="$build/botnim-sprites"
[ -x "$tool" ] || { echo "no $tool"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# expect_refusal NAME OUTPUT COMMAND...: non-zero exit, a message, no OUTPUT.
expect_refusal() {
  local name=$1 output=$2
  shift 2
  if "$@" >"$work/out.txt" 2>"$work/err.txt"; then
    fail "$name: exit 0"
  fi
  [ -s "$work/err.txt" ] || fail "$name: no message on stderr"
  [ -e "$output" ] && fail "$name: left $output behind"
  echo "ok: $name: $(head -n 1 "$work/err.txt")"
}

# The good path: build, picture to PNG and back, a sheet.
"$tool" build "$source/assets" "$work/play" || fail "build"
[ "$(ls "$work/play" | wc -l)" -eq 42 ] || fail "build did not give 42 files"
"$tool" png "$work/play/HEAD_D.BIN" "$work/head.png" --palette 1 --scale 4 || fail "png"
"$tool" import "$work/head.png" "$work/HEAD_D.BIN" --palette 1 || fail "import"
cmp -s "$work/play/HEAD_D.BIN" "$work/HEAD_D.BIN" || fail "HEAD_D.BIN changed in the round trip"
"$tool" sheet "$work/play" "$work/sheet.png" || fail "sheet"
[ -s "$work/sheet.png" ] || fail "no sheet"

# Bad input.
expect_refusal "unknown command" "$work/x.png" "$tool" paint "$work/play" "$work/x.png"
expect_refusal "no command" "$work/x.png" "$tool"
expect_refusal "bad palette" "$work/p.png" "$tool" png "$work/play/BODY.BIN" "$work/p.png" --palette 4
expect_refusal "missing image" "$work/m.png" "$tool" png "$work/nothing.BIN" "$work/m.png"
head -c 100 "$work/play/HEAD_A.BIN" >"$work/short.BIN"
expect_refusal "truncated image" "$work/t.png" "$tool" png "$work/short.BIN" "$work/t.png"
expect_refusal "too many colours" "$work/HEAD_A.BIN" "$tool" import "$work/sheet.png" "$work/HEAD_A.BIN"
expect_refusal "wrong size for its kind" "$work/BODY.BIN" "$tool" import "$work/head.png" "$work/BODY.BIN" --palette 1
expect_refusal "sheet of an incomplete set" "$work/s.png" "$tool" sheet "$work/nowhere" "$work/s.png"

# A broken source: the message names file and line, and nothing is written.
mkdir -p "$work/broken"
cp "$source"/assets/*.txt "$work/broken/"
sed -i '5s/.$//' "$work/broken/body.txt"
expect_refusal "broken source" "$work/broken-play" "$tool" build "$work/broken" "$work/broken-play"
grep -q "body.txt:5:" "$work/err.txt" || fail "the build error does not name body.txt:5"

[ "$failures" -eq 0 ]
