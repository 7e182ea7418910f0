#!/usr/bin/env bash
# botnim's command line: --help and --version, a bad option or value (one
# line naming it, the usage, status 2), and with an image file missing the
# program's own message on stdout and a line on stderr naming the directory
# and the file. On SDL's dummy video driver; no X server needed.
#
# Usage: window_options.sh BUILD_DIR SOURCE_DIR.
set -uo pipefail
build=$(cd "$1" && pwd)
botnim=$build/botnim
[[ -x $botnim ]] || { echo "skipped: botnim was not built"; exit 77; }
work=$(mktemp -d)
export XDG_CONFIG_HOME=$work/config  # the window remembers its size per user
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

"$botnim" --help >"$work/out" 2>&1 || fail "--help: status $?"
grep -q "^usage: botnim" "$work/out" && grep -q -- "--record FILE" "$work/out" || fail "--help printed: $(cat "$work/out")"
[[ $("$botnim" --version) =~ ^botnim\ \(Botling\ Nim\)\ [0-9]+\.[0-9]+ ]] || fail "--version printed: $("$botnim" --version)"

while IFS='|' read -r args message; do
  read -ra argv <<<"$args"
  (cd "$work" && "$botnim" "${argv[@]}") >"$work/out" 2>"$work/err"
  status=$?
  [[ $status == 2 ]] || fail "$args: status $status, not 2"
  [[ $(head -n1 "$work/err") == "botnim: $message" ]] || fail "$args: said \"$(head -n1 "$work/err")\""
  grep -q "^usage: botnim" "$work/err" || fail "$args: no usage after the message"
  [[ ! -s $work/out ]] || fail "$args: printed on stdout: $(cat "$work/out")"
done <<'CASES'
--bogus|unknown option "--bogus"
--scale 0|--scale takes a whole number from 1 to 16, not "0"
--scale|--scale needs a value
--fullscreen=1|--fullscreen takes no value
--dir /nonexistent/botnim|--dir: cannot enter /nonexistent/botnim: No such file or directory
CASES

# Image files missing: the program's message exactly, and a note naming the
# directory and the first file the loader needs.
mkdir "$work/empty"
(cd "$work" && "$botnim" --dir empty) >"$work/out" 2>"$work/err"
status=$?
[[ $status == 0 ]] || fail "missing files: status $status"
[[ $(cat "$work/out") == "Cannot Load Necessary Files." ]] ||
  fail "missing files: stdout \"$(cat "$work/out")\""
grep -q "^botnim: cannot open HEAD_A.BIN in $work/empty (the game directory)" "$work/err" ||
  fail "missing files: stderr \"$(cat "$work/err")\""
((failures == 0)) || exit 1
echo "botnim command line: all checks passed"
