# Shared helpers of the scripted tests that run the real window: an X server
# of the test's own on a free display, processes ended by their pids when the
# test ends, and waiting for a condition by polling it against a deadline
# instead of sleeping for a guessed time. Source it after `set -uo pipefail`;
# it defines `work` (a scratch directory removed at the end) and `fail`,
# and points XDG_CONFIG_HOME into `work`.

source "$(dirname "${BASH_SOURCE[0]}")/x_server.sh"

work=$(mktemp -d)
# The window remembers its size and full screen per user; a test's window
# reads and writes only the test's own.
export XDG_CONFIG_HOME=$work/config
wt_pids=()
failures=0

wt_cleanup() {
  local pid
  for pid in "${wt_pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${wt_pids[@]}"; do wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap wt_cleanup EXIT

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

skip() {
  echo "skipped: $*"
  exit 77
}

# Ends the test: status 1 after any failure, else the message and status 0.
wt_finish() {
  if ((failures > 0)); then
    echo "$failures failure(s)"
    exit 1
  fi
  echo "$*"
  exit 0
}

# Remembers a process started by the test, so that it ends with the test.
wt_track() { wt_pids+=("$1"); }

# Polls `command...` every $wt_poll seconds (50 ms unless set) until it
# succeeds (status 0) or $1 seconds have passed (status 1).
wt_poll=0.05
wt_wait_until() {
  local deadline=$((SECONDS + $1))
  shift
  while true; do
    "$@" && return 0
    ((SECONDS >= deadline)) && return 1
    sleep "$wt_poll"
  done
}

wt_is_gone() {
  local state
  state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null || echo gone)
  [[ $state == Z || $state == gone ]]
}

# Waits up to $2 seconds for process $1 (a child of this shell) to end and
# sets `status` to its exit status, or to "hung" after killing it. It must
# run in this shell, not in a command substitution, to collect the status.
wt_wait_for_exit() {
  if wt_wait_until "$2" wt_is_gone "$1"; then
    wait "$1"
    status=$?
  else
    kill -KILL "$1" 2>/dev/null
    wait "$1" 2>/dev/null
    status=hung
  fi
}

# Starts an X server on a free display (the server picks it) with a screen of
# $1 (e.g. 1280x1024x24) and exports DISPLAY; skips the test when it cannot.
wt_start_xvfb() {
  local started=0
  x_start_server "$1" "$work" "${@:2}" && started=1
  wt_track "$x_server_pid"
  ((started)) || skip "$x_error"
}

# Starts openbox in that server and returns once it manages windows; skips
# the test when it cannot.
wt_start_window_manager() {
  local started=0
  x_start_window_manager "$work" && started=1
  wt_track "$x_wm_pid"
  ((started)) || skip "$x_error"
}

# The id of the first visible window of process $1, waiting up to $2 seconds.
wt_window_of() {
  timeout "$2" xdotool search --sync --onlyvisible --pid "$1" 2>/dev/null | head -n1
}

# Window $1's picture brought back to 320x200 into $2: sampling each screen
# pixel's block at its middle undoes any scale of at least 1.
wt_capture_window() {
  xwd -silent -id "$1" 2>/dev/null | convert xwd:- -filter point -resize '320x200!' "$2" 2>/dev/null
}

# Whether window $1 shows, in the screen rectangle $3 (WxH+X+Y in screen
# pixels), exactly what the 320x200 picture $2 has there.
wt_window_shows() {
  local shot=$work/shows.png differing
  wt_capture_window "$1" "$shot" || return 1
  convert "$shot" -crop "$3" +repage "$work/shows-window.png" 2>/dev/null || return 1
  convert "$2" -crop "$3" +repage "$work/shows-wanted.png" 2>/dev/null || return 1
  differing=$(compare -metric AE "$work/shows-window.png" "$work/shows-wanted.png" null: 2>&1)
  [[ $differing == 0 ]]
}

# Waits up to $4 seconds for window $1 to show what picture $2 has in
# rectangle $3.
# A capture costs a few tens of milliseconds of CPU, so pictures are polled
# four times a second, leaving the window the time it needs.
wt_wait_for_picture() { wt_poll=0.25 wt_wait_until "$4" wt_window_shows "$1" "$2" "$3"; }

# Screen rectangles of text cells: rows $1..$2, columns $3..$4 (1-based).
wt_cells() { echo "$((($4 - $3 + 1) * 8))x$((($2 - $1 + 1) * 8))+$((($3 - 1) * 8))+$((($1 - 1) * 8))"; }

# The build's 42 image files into `images`, or the test is skipped.
wt_need_images() {
  images=("$1"/play/*.BIN)
  ((${#images[@]} == 42)) || skip "the 42 image files are not in $1/play"
}

# A fresh game directory $1: the image files and a CONFIG.BOT at the fastest
# speed (delay 1, palette 2, speed marker 59), so that a game takes seconds.
wt_fast_game_dir() {
  mkdir -p "$1"
  cp "${images[@]}" "$1/"
  printf '\x01\x00\x02\x00\x3b\x00' >"$1/CONFIG.BOT"
}
