#!/usr/bin/env bash
# scripts/test.sh ends with its summary however its steps go: a build that
# fails is a FAILED line (and its tests are not run), the steps after it
# still run, a failed install is a FAILED line too, and only a run where
# every step passed says so and exits 0. The script runs in a copy of the
# tree with stand-ins for what it calls (cmake, ctest, the install and the
# page's scripts), which note their arguments and fail where told to.
#
# Usage: test_command_summary.sh BUILD_DIR SOURCE_DIR.
set -uo pipefail
source "$(dirname "$0")/lib/window_test.sh"

source_dir=$(cd "$2" && pwd)
mkdir -p "$work/tree/scripts" "$work/bin"
cp "$source_dir/scripts/test.sh" "$work/tree/scripts/"
# Each stand-in notes "NAME ARGS" and fails when its line matches $FAIL_WHEN.
stand_in() {
  cat >"$1" <<'EOF'
#!/bin/bash
line="$(basename "$0") $*"
echo "$line" >>"$NOTES"
if [[ -n ${FAIL_WHEN:-} && $line =~ $FAIL_WHEN ]]; then
  echo "$line: failed as told" >&2
  exit 1
fi
exit 0
EOF
  chmod 755 "$1"
}
stand_in "$work/bin/cmake"
stand_in "$work/bin/ctest"
stand_in "$work/tree/scripts/install-deps.sh"
stand_in "$work/tree/scripts/web.sh"

# run FAIL_WHEN: runs the copy; sets status, out (all it printed), calls.
run() {
  : >"$work/calls"
  (cd "$work/tree" && PATH="$work/bin:$PATH" NOTES="$work/calls" FAIL_WHEN=$1 \
    bash scripts/test.sh -j 2 >"$work/out" 2>&1)
  status=$?
  out=$(cat "$work/out")
  calls=$(cat "$work/calls")
}
# The summary is the end of what it printed.
last_lines() { tail -n "$1" "$work/out"; }

# fails when | status | the summary's last lines | a call that must be made | one that must not
cases=(
  '^$|0|every step passed|web.sh test|'
  '^cmake --build build -j|1|FAILED: building the normal tree|ctest --test-dir build-asan|ctest --test-dir build --output'
  '^cmake --build build-asan|1|FAILED: building the sanitizer tree|ctest --test-dir build --output|ctest --test-dir build-asan'
  '^cmake -S \. -B build/fuzz-build|1|FAILED: building the fuzz targets|web.sh test|'
  '^ctest --test-dir build --output-on-failure -j 2 -LE|1|FAILED: tests|ctest --test-dir build-asan|'
  '^web.sh|1|FAILED: the web page|ctest --test-dir build-asan|'
  '^install-deps.sh|1|FAILED: installing the Debian packages the tests need||cmake'
)
for case in "${cases[@]}"; do
  IFS='|' read -r when expected summary made not_made <<<"$case"
  run "$when"
  what="failing ${when:-nothing}"
  [[ $status == "$expected" ]] || fail "$what: status $status, not $expected"
  [[ $(last_lines 1) == "$summary" ]] || fail "$what: it ended with \"$(last_lines 1)\", not \"$summary\""
  [[ -z $made || $calls == *"$made"* ]] || fail "$what: \"$made\" was not run; calls: $calls"
  [[ -z $not_made || $calls != *"$not_made"* ]] || fail "$what: \"$not_made\" was run"
done

# Two failures, both named.
run '^(cmake --build build-asan|web.sh)'
[[ $(last_lines 2) == $'FAILED: building the sanitizer tree\nFAILED: the web page' ]] ||
  fail "two failed steps: it ended with: $(last_lines 2)"

wt_finish "test.sh: the summary after every kind of failed step"
