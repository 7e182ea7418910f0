#!/usr/bin/env bash
# The Debian package is reproducible: scripts/build-deb.sh run twice, in two
# build directories of different names and depths, at different times, in
# another time zone and locale, makes the same .deb byte for byte. The
# package's members are in sorted order, all dated at packaging/changelog's
# newest entry, and no file in it holds either build directory or the
# source directory.
#
# Usage: deb_reproducible.sh BUILD_DIR SOURCE_DIR. Exit 77 (skipped)
# without dpkg-deb, dpkg-parsechangelog or cpack. Two whole builds: run in
# the package step (label "package"), not with the unit tests.
# CTest labels: package;no-sanitizer
set -uo pipefail
build=$(cd "${1:?build dir}" && pwd)
source_dir=$(cd "${2:?source dir}" && pwd)
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
for tool in dpkg-deb dpkg-parsechangelog cpack; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

work=$build/deb-reproducible
rm -rf "$work"
mkdir -p "$work/first" "$work/second/one-level-deeper"
# build-deb.sh's output: its last line names the package.
build_deb() {
  local log=$1
  shift
  if ! "$@" >"$log" 2>&1; then
    tail -n 30 "$log" >&2
    echo "FAIL: $*" >&2
    exit 1
  fi
  tail -n1 "$log"
}
first=$(build_deb "$work/first.log" bash "$source_dir/scripts/build-deb.sh" "$work/first") || exit 1
sleep 1 # a second later, so that any time of day that slips in differs
second=$(build_deb "$work/second.log" env TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 \
  bash "$source_dir/scripts/build-deb.sh" "$work/second/one-level-deeper") || exit 1
[[ -f $first && -f $second ]] || { echo "FAIL: build-deb.sh made no package"; exit 1; }

first_sum=$(sha256sum <"$first")
second_sum=$(sha256sum <"$second")
if [[ $first_sum != "$second_sum" ]]; then
  fail "the two builds differ: ${first_sum%% *} and ${second_sum%% *}"
  for part in control data; do
    cmp -s <(dpkg-deb --ctrl-tarfile "$first" 2>/dev/null | tar -tv --full-time) \
      <(dpkg-deb --ctrl-tarfile "$second" 2>/dev/null | tar -tv --full-time) || echo "  $part: listings differ"
  done
  diff <(dpkg-deb -c "$first") <(dpkg-deb -c "$second") | head -n 20
fi

epoch=$(dpkg-parsechangelog -l "$source_dir/packaging/changelog" -STimestamp)
wanted_time=$(TZ=UTC date -d "@$epoch" '+%Y-%m-%d %H:%M:%S')
listing=$(dpkg-deb --fsys-tarfile "$first" | TZ=UTC tar -tv --full-time)
names=$(dpkg-deb --fsys-tarfile "$first" | tar -t)
[[ $names == "$(LC_ALL=C sort <<<"$names")" ]] || fail "the package's files are not in sorted order"
other_times=$(awk -v t="$wanted_time" '$4 " " $5 != t' <<<"$listing")
[[ -z $other_times ]] || fail "members not dated at the changelog's $wanted_time:
$(head -n 5 <<<"$other_times")"

unpacked=$work/unpacked
mkdir -p "$unpacked"
dpkg-deb -x "$first" "$unpacked"
for gz in $(find "$unpacked" -name '*.gz'); do gzip -dc "$gz" >"${gz%.gz}.unpacked"; done
for path in "$work/first" "$work/second" "$source_dir" "$build"; do
  holders=$(grep -rlF -- "$path" "$unpacked")
  [[ -z $holders ]] || fail "files in the package hold $path: $holders"
done

if ((failures > 0)); then
  echo "$failures failure(s)"
  exit 1
fi
rm -rf "$work"
echo "Debian package: two builds the same (sha256 ${first_sum%% *}), sorted, dated $wanted_time, no build paths"
