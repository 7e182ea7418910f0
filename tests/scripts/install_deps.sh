#!/usr/bin/env bash
# scripts/install-deps.sh and scripts/play.sh's install step as a user meets
# them: run as a real non-root user (nobody, through runuser, when the test
# runs as root) whose PATH holds no sudo, or a sudo that wants a password,
# they print the one `apt-get install` line to run as root and stop with
# status 1 without building anything; with a sudo that needs no password they
# install exactly the missing packages of the groups asked for; nothing
# missing installs nothing. Which packages are installed is what a stand-in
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
for tool in bash env id dirname sed cat grep true; do ln -s "$(type -P "$tool")" "$work/bin/$tool"; done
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
# `sudo -n` works without a password when $SUDO_WORKS is set.
cat >"$work/bin/sudo-stand-in" <<'EOF'
#!/bin/bash
[[ $1 == -n ]] || { echo "sudo: a password is required" >&2; exit 1; }
[[ -n ${SUDO_WORKS:-} ]] || { echo "sudo: a password is required" >&2; exit 1; }
shift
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
  rm -f "$work/bin/sudo" "$work/notes/calls"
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
expect_advice() {
  local packages=$1
  [[ $status == 1 ]] || fail "$what: status $status, not 1"
  [[ $out == "apt-get install --no-install-recommends $packages" ]] ||
    fail "$what: printed \"$out\", not the one apt-get line for: $packages"
  grep -q "as root" "$work/notes/err" || fail "$what: no word of running it as root: $(cat "$work/notes/err")"
  [[ -z $calls ]] || fail "$what: called $calls"
}

# No sudo at all, and a sudo that asks for a password: the advice, status 1.
for sudo in none password; do
  run "install-deps --play, sudo $sudo" $sudo "" bash scripts/install-deps.sh --play
  expect_advice "$play_group"
  [[ $out != *gtest* ]] || fail "$what: playing asks for the test libraries"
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
