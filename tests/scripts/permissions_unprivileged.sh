#!/usr/bin/env bash
# The tests that need permission bits to bite, run as an unprivileged user:
# root ignores a directory's missing write bit, so under root (as CI runs)
# the test binary is copied to a scratch directory and run there as the user
# nobody. Fails when the test was skipped, so the case is really checked.
# Arguments: BUILD_DIR SOURCE_DIR (as CTest gives them).
set -uo pipefail
build_dir=$(cd "$1" && pwd)
tests=$build_dir/tests/botnim_tests
filter='BadFilesRunTest.ADirectoryWithoutWritePermission*:*UnprivilegedTest.*'
[[ -x $tests ]] || { echo "permissions: $tests not built"; exit 1; }

if [[ $(id -u) -eq 0 ]]; then
  command -v setpriv >/dev/null || { echo "skipped: setpriv (util-linux) not found"; exit 77; }
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  cp "$tests" "$work/"
  mkdir "$work/tmp"
  chmod 755 "$work" "$work/botnim_tests"
  chmod 1777 "$work/tmp"
  user=$(id -u nobody) group=$(id -g nobody)
  output=$(cd "$work" && TMPDIR="$work/tmp" setpriv --reuid="$user" --regid="$group" --clear-groups \
    ./botnim_tests --gtest_filter="$filter" 2>&1)
else
  output=$("$tests" --gtest_filter="$filter" 2>&1)
fi
status=$?
echo "$output"
((status == 0)) || exit 1
grep -q '\[  SKIPPED \]' <<<"$output" && { echo "FAIL: the test was skipped"; exit 1; }
grep -q '\[  PASSED  \] [1-9][0-9]* test' <<<"$output" || { echo "FAIL: the tests did not run"; exit 1; }
echo "permissions: checked as uid $(if [[ $(id -u) -eq 0 ]]; then id -u nobody; else id -u; fi)"
