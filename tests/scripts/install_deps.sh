#!/usr/bin/env bash
# scripts/install-deps.sh and scripts/play.sh's install step as a user meets
# them: run as a real non-root user (nobody, through runuser, when the test
# runs as root) whose PATH holds no sudo, they print the one `apt-get
# install` line to run as root and stop with status 1 without building
# anything; with a sudo that wants a password, the same line with sudo when
# no one is at a terminal, and at a terminal (a pseudo-terminal of script(1))
# sudo asks and the packages are installed, or with a wrong password the
# line is printed; with a sudo that needs no password they install exactly
# the missing packages of the groups asked for; nothing missing installs
# nothing. Which packages are installed is what a stand-in
# dpkg-query says; apt-get and sudo are stand-ins that note their arguments,
# so the host's packages are never touched.
#
# Usage: install_deps.sh BUILD_DIR SOURCE_DIR.
set -uo pipefail
source "$(dirname "$0")/lib/window_test.sh"

source_dir=$(cd "$2" && pwd)
as_user=()
if [[ $(id -u) == 0 ]]; then
  command -v runuser >/dev/null || skip "runuser is not installed"
  as_user=(runuser -u nobody --)
fi

# A copy of the two scripts, and a directory of commands that is the whole
# PATH: the few real tools the scripts use and the stand-ins.
chmod 755 "$work"
mkdir -p "$work/tree/scripts" "$work/bin" "$work/notes"
chmod 777 "$work/notes"
cp "$source_dir/scripts/install-deps.sh" "$source_dir/scripts/play.sh" "$work/tree/scripts/"
for tool in bash env id dirname sed cat grep true script; do ln -s "$(type -P "$tool")" "$work/bin/$tool"; done
cat >"$work/bin/dpkg-query" <<'EOF'
#!/bin/bash
# Lists as installed ("ii") those of the asked packages named in $INSTALLED.
shift 2
for p in "$@"; do
  [[ " $INSTALLED " == *" $p "* ]] && echo "ii  $p"
done
exit 0
EOF
cat >"$work/bin/apt-get" <<'EOF'
#!/bin/bash
echo "apt-get $*" >>"$NOTES/calls"
EOF
# `sudo -n` works without a password when $SUDO_WORKS is set; without -n it
# asks on the terminal, as sudo does, and takes "secret" (-v only checks),
# which it then remembers for the next calls, as sudo does for a while.
cat >"$work/bin/sudo-stand-in" <<'EOF'
#!/bin/bash
if [[ $1 == -n ]]; then
  [[ -n ${SUDO_WORKS:-} || -e $NOTES/sudo-remembers ]] || { echo "sudo: a password is required" >&2; exit 1; }
  shift
elif [[ -e $NOTES/sudo-remembers ]]; then
  [[ $1 == -v ]] && exit 0
else
  { printf '[sudo] password: ' >/dev/tty && read -r password </dev/tty; } 2>/dev/null ||
    { echo "sudo: a terminal is required to read the password" >&2; exit 1; }
  [[ $password == secret ]] || { echo "sudo: 1 incorrect password attempt" >&2; exit 1; }
  echo "sudo asked" >>"$NOTES/calls"
  : >"$NOTES/sudo-remembers"
  [[ $1 == -v ]] && exit 0
fi
echo "sudo $1" >>"$NOTES/calls"
exec "$@"
EOF
chmod 755 "$work/bin"/*

play_group="build-essential cmake pkg-config libpng-dev console-setup-linux libsdl2-dev libspeechd-dev speech-dispatcher"

# run NAME SUDO INSTALLED COMMAND...: runs COMMAND in the copy as the
# non-root user with no sudo (SUDO none), one that wants a password
# (password) or one that needs none (works), or as root (root); sets
# `status`, `out` (its stdout) and `calls` (what apt-get and sudo were asked).
run() {
  local name=$1 sudo=$2 installed=$3
  shift 3
  rm -f "$work/bin/sudo" "$work/notes/calls" "$work/notes/sudo-remembers"
  [[ $sudo == password || $sudo == works ]] && ln -s sudo-stand-in "$work/bin/sudo"
  local who=("${as_user[@]}")
  [[ $sudo == root ]] && who=()
  local environment=(PATH="$work/bin" HOME="$work/notes" NOTES="$work/notes" INSTALLED="$installed")
  [[ $sudo == works ]] && environment+=(SUDO_WORKS=1)
  (cd "$work/tree" && "${who[@]}" /usr/bin/env -i "${environment[@]}" "$@" >"$work/notes/out" 2>"$work/notes/err")
  status=$?
  out=$(cat "$work/notes/out")
  calls=$(cat "$work/notes/calls" 2>/dev/null)
  what=$name
}
# expect_advice PACKAGES [sudo]: the one line, with sudo when asked.
expect_advice() {
  local packages=$1 line="apt-get install --no-install-recommends $1"
  [[ ${2:-} == sudo ]] && line="sudo $line"
  [[ $status == 1 ]] || fail "$what: status $status, not 1"
  [[ $out == "$line" ]] || fail "$what: printed \"$out\", not the one line \"$line\""
  grep -q "as root" "$work/notes/err" || fail "$what: no word of running it as root: $(cat "$work/notes/err")"
  [[ -z $calls ]] || fail "$what: called $calls"
}

# No sudo at all: the advice to run as root, status 1; a sudo that asks for
# a password with no one at a terminal: the same with sudo.
run "install-deps --play, no sudo" none "" bash scripts/install-deps.sh --play
expect_advice "$play_group"
[[ $out != *gtest* ]] || fail "$what: playing asks for the test libraries"
run "install-deps --play, sudo wants a password, no terminal" password "" \
  bash scripts/install-deps.sh --play </dev/null
expect_advice "$play_group" sudo

# At a terminal that sudo asks: the right password installs, a wrong one
# gets the line with sudo. (script(1) runs it on a pseudo-terminal that is
# fed the password.)
for password in secret wrong; do
  printf '%s\n' "$password" >"$work/notes/typed"
  run "install-deps --play at a terminal, password $password" password "cmake" \
    script -qec "bash scripts/install-deps.sh --play" /dev/null <"$work/notes/typed"
  if [[ $password == secret ]]; then
    [[ $status == 0 ]] || fail "$what: status $status: $out"
    [[ $calls == "sudo asked"*"apt-get install -y -qq --no-install-recommends build-essential pkg-config libpng-dev console-setup-linux libsdl2-dev"* ]] ||
      fail "$what: sudo was not asked, or installed otherwise: $calls"
  else
    [[ $status == 1 ]] || fail "$what: status $status, not 1"
    [[ $out == *"sudo apt-get install --no-install-recommends build-essential pkg-config"* ]] ||
      fail "$what: no line with sudo: $out"
    [[ $calls != *apt-get* ]] || fail "$what: called $calls"
  fi
done
# Only what is missing, each package once however many groups name it.
run "install-deps --play --deb, cmake and file installed" none "cmake file" \
  bash scripts/install-deps.sh --play --deb
expect_advice "build-essential pkg-config libpng-dev console-setup-linux libsdl2-dev libspeechd-dev speech-dispatcher dpkg-dev"

# play.sh stops at its install step with the same advice and builds nothing.
run "play.sh without sudo" none "" bash scripts/play.sh
expect_advice "$play_group"
[[ ! -e $work/tree/build ]] || fail "play.sh made a build directory although it could not install"

# A sudo without a password: exactly the missing packages are installed.
run "install-deps --web-test, sudo works" works "emscripten build-essential cmake pkg-config libpng-dev" \
  bash scripts/install-deps.sh --web-test
[[ $status == 0 ]] || fail "$what: status $status: $(cat "$work/notes/err")"
[[ $calls == *"apt-get install -y -qq --no-install-recommends console-setup-linux nodejs npm chromium-headless-shell chromium xvfb xdotool"* ]] ||
  fail "$what: installed otherwise: $calls"
[[ $calls == *"sudo env"* ]] || fail "$what: apt-get was not run through sudo: $calls"

# Nothing missing: nothing run, nothing printed, status 0.
run "install-deps --play, all installed" none "$play_group" bash scripts/install-deps.sh --play
[[ $status == 0 && -z $out && -z $calls ]] || fail "$what: status $status, printed \"$out\", called \"$calls\""

# As root: apt-get directly, no sudo needed.
if [[ $(id -u) == 0 ]]; then
  run "install-deps --deb as root" root "$play_group" bash scripts/install-deps.sh --deb
  [[ $status == 0 && $calls == *"apt-get install -y -qq --no-install-recommends file dpkg-dev"* && $calls != *sudo* ]] ||
    fail "$what: status $status, called \"$calls\""
fi

# An unknown group is refused.
run "install-deps --plya" none "" bash scripts/install-deps.sh --plya
[[ $status == 2 && -z $calls ]] || fail "$what: status $status, called \"$calls\""

wt_finish "install-deps: the advice without sudo, only the missing packages, play.sh's install step"
