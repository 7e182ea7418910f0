# An X server of a script's own, and a window manager in it, for every
# script that runs the real window (the tests through window_test.sh, and
# scripts/measure.sh). Source it; it defines two functions and keeps nothing
# running by itself: the caller ends the processes by the pids it is given.
#
#   x_start_server SIZE DIR [ARG...]  Xvfb with one screen of SIZE (e.g.
#                               1280x1024x24) on a display it picks itself,
#                               and Xvfb's further ARGs; exports DISPLAY and
#                               sets x_server_pid.
#   x_start_window_manager DIR  openbox in that server, returning once it
#                               manages windows; sets x_wm_pid.
# DIR is a scratch directory for their logs. Both return status 1 with the
# reason in x_error when the program will not start.

# Polls `command...` every 50 ms until it succeeds or $1 seconds have passed.
x_wait_until() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS >= deadline)) && return 1
    sleep 0.05
  done
}

x_display_answers() { xprop -root -len 0 >/dev/null 2>&1 || xdotool getdisplaygeometry >/dev/null 2>&1; }

x_start_server() {
  local size=$1 dir=$2
  rm -f "$dir/x-display"
  Xvfb -displayfd 3 "${@:3}" -screen 0 "$size" -nolisten tcp 3>"$dir/x-display" 2>"$dir/xvfb.log" &
  x_server_pid=$!
  if ! x_wait_until 10 test -s "$dir/x-display"; then
    x_error="Xvfb did not start: $(cat "$dir/xvfb.log")"
    return 1
  fi
  export DISPLAY=:$(head -n1 "$dir/x-display")
  # Clients can connect once the root window answers.
  if ! x_wait_until 10 x_display_answers; then
    x_error="the X server on $DISPLAY does not answer"
    return 1
  fi
}

# openbox names itself on the root window early in its start, before it
# reads its theme and fonts (seconds with a font cache made stale by a
# package installed after it) and before it handles requests: a window mapped
# in that time stays unmapped for good. So it counts as started only when
# it runs its start-up command, which it does once it handles them.
x_start_window_manager() {
  local dir=$1
  rm -f "$dir/wm-ready"
  openbox --startup "touch '$dir/wm-ready'" >"$dir/openbox.log" 2>&1 &
  x_wm_pid=$!
  if ! x_wait_until 30 test -e "$dir/wm-ready"; then
    x_error="openbox did not start: $(cat "$dir/openbox.log")"
    return 1
  fi
}
