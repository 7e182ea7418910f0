#!/usr/bin/env bash
# One version everywhere: the newest entry of packaging/changelog gives the
# version and release date, and CMake's project version, the metainfo's
# release, the man pages' title lines and `--version` of botnim and
# botnim-replay all say the same.
# Arguments: BUILD_DIR SOURCE_DIR (as CTest gives them).
set -uo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

changelog=$source_dir/packaging/changelog
version=$(sed -n '1s/^botling-nim (\([^)]*\)).*/\1/p' "$changelog")
date_line=$(grep -m1 '^ -- ' "$changelog")
released=$(TZ=UTC date -d "${date_line##*>  }" +%Y-%m-%d) || fail "no date in: $date_line"
[[ -n $version ]] || { echo "FAIL: no version on packaging/changelog's first line"; exit 1; }
if command -v dpkg-parsechangelog >/dev/null; then
  [[ $(dpkg-parsechangelog -l "$changelog" -SVersion) == "$version" ]] ||
    fail "dpkg-parsechangelog reads another version than $version"
fi

project=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[[ $project == "$version" ]] || fail "CMake's project version is $project, the changelog's $version"

metainfo=$build/packaging/io.github.botling_nim.metainfo.xml
if [[ -f $metainfo ]]; then
  releases=$(grep -c '<release ' "$metainfo")
  newest=$(grep -m1 -o '<release [^>]*>' "$metainfo")
  [[ $releases == 1 && $newest == "<release version=\"$version\" date=\"$released\"/>" ]] ||
    fail "the metainfo's release is $newest, not $version of $released"
  for page in botnim botnim-replay; do
    title=$(grep -m1 '^\.TH ' "$build/man/$page.6")
    [[ $title == *"\"$released\" \"Botling Nim $version\""* ]] ||
      fail "$page.6 says $title, not Botling Nim $version of $released"
  done
else
  echo "no metainfo in this build (built without the window); its check left out"
fi

if [[ -x $build/botnim ]]; then
  said=$("$build/botnim" --version 2>&1)
  [[ $said == "botnim (Botling Nim) $version" ]] || fail "botnim --version says: $said"
fi
said=$("$build/botnim-replay" --version 2>&1)
[[ $said == "botnim-replay (Botling Nim) $version" ]] || fail "botnim-replay --version says: $said"

((failures == 0)) || { echo "$failures failure(s)"; exit 1; }
echo "version $version of $released: CMake, metainfo, man pages and the programs agree"
