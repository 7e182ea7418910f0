#!/usr/bin/env bash
# The tree's licences: every file has its copyright and licence
# (`reuse lint`, REUSE 3.0: LICENSES/ and .reuse/dep5), the programs' font
# table was built only from the public-domain console fonts and the glyphs
# drawn in assets/font/glyphs.txt, and the page's licenses.txt carries the
# notices of what the page embeds.
# Arguments: BUILD_DIR SOURCE_DIR (as CTest gives them). Exit 77 (skipped)
# without reuse.
set -uo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

command -v reuse >/dev/null || { echo "skipped: reuse is not installed (scripts/install-deps.sh --test)"; exit 77; }
if ! out=$(reuse --root "$source_dir" lint 2>&1); then
  echo "$out" | sed -n '/^# /,$p' | head -n 60
  fail "reuse lint"
fi

# Each line of the table names where its glyph came from.
table=$build/generated/cp437_font.cpp
if [[ -f $table ]]; then
  glyph_lines=$(grep -c '^    {{' "$table")
  [[ $glyph_lines == 256 ]] || fail "$table holds $glyph_lines glyphs, not 256"
  others=$(grep '^    {{' "$table" | grep -vE '// [0-9]+ (Uni2-VGA8|FullGreek-VGA8|assets/font/glyphs\.txt)$')
  [[ -z $others ]] || fail "glyphs of another origin in the font table:
$others"
else
  fail "no font table at $table"
fi
# No build input may name a console font of another licence.
if grep -nE 'console-data|cp8[0-9]{2}-8x' "$source_dir/cmake/font.cmake" "$source_dir/scripts/install-deps.sh"; then
  fail "the font's build names a font of console-data (GPL)"
fi

# The page carries the notices of what it embeds.
notices=$source_dir/hosts/web/site/licenses.txt
if [[ -f $notices ]]; then
  for part in "Copyright (c) 2026 Botling Nim developers" "The Emscripten Authors" "Rich Felker" \
    "LLVM-exception" "Uni2-VGA8" "FullGreek-VGA8" "Doug Lea"; do
    grep -qF "$part" "$notices" || fail "the page's licenses.txt does not name $part"
  done
else
  fail "the page has no licenses.txt"
fi

((failures == 0)) || { echo "$failures failure(s)"; exit 1; }
echo "licences: reuse lint passes, the font table is from public-domain fonts and drawn glyphs"
