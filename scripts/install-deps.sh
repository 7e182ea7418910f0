#!/usr/bin/env bash
# The one place that installs Debian packages for the project's scripts.
# Each script names the groups it needs; only the packages that are missing
# are installed, non-interactively, with sudo when not root. A sudo that
# wants a password is asked (it prompts) when run from a terminal. Else, or
# when sudo refuses or is not there, it prints the one command to run (with
# sudo when there is one, as root when not) and stops with status 1.
#
#   bash scripts/install-deps.sh GROUP...
#     --play      building and playing the game (scripts/play.sh)
#     --test      everything scripts/test.sh builds and runs
#     --web       the page: emscripten, node (scripts/web.sh)
#     --web-test  the page's browser tests: npm, Chromium, Firefox, WebKitGTK,
#                 an X server, a sound server
#     --deb       building the Debian package (scripts/build-deb.sh)
#     --bench     the benchmarks (scripts/bench.sh)
#     --measure   the window's measurements (scripts/measure.sh)
#   --print       only print the missing packages, one a line
# With no group it installs --play.
set -euo pipefail

# What building the native tools needs: the compiler, libpng (screenshots,
# the sprite tool) and the public-domain console fonts the 8x8 font table is
# made from.
tool_packages=(
  build-essential cmake pkg-config
  libpng-dev
  console-setup-linux
)
# The window program on top: SDL2 (window, keyboard, audio), and the
# desktop's speech service with its client library (botnim --speak).
build_packages=("${tool_packages[@]}" libsdl2-dev libspeechd-dev speech-dispatcher)
deb_packages=(
  file dpkg-dev # cpack's package: its dependencies and checks
)
test_packages=(
  libgtest-dev googletest           # the unit tests
  xvfb xdotool x11-apps x11-utils   # the window in a real X server
  openbox                           # a window manager there: full screen, closing
  weston                            # a Wayland compositor, nested in that X server
  x11-xkb-utils                     # keyboard layouts there (setxkbmap)
  imagemagick                       # reading window captures back
  clang libclang-rt-14-dev          # fuzz targets; the room check built with clang
  ninja-build                       # the room check built with Ninja
  clang-format                      # the style check
  sox                               # sound checks
  ffmpeg                            # loudness (EBU R 128) of the sound
  inotify-tools                     # waiting for the game to read its files
  time                              # peak memory of a run (/usr/bin/time)
  debootstrap lintian wget          # the Debian package, installed in a clean root
  reuse                             # every file's licence and copyright
)
# The page is built with emscripten from the native tools' font table and
# game files; its tests drive Chromium from node, headless, and headed in an
# X server of their own with real key events, and the player's cases also in
# Firefox (over WebDriver BiDi) and WebKitGTK (its MiniBrowser, through
# WebKitWebDriver), their sound played to a PulseAudio server of the tests'
# own.
web_packages=("${tool_packages[@]}" emscripten nodejs)
web_test_packages=(npm chromium-headless-shell chromium xvfb xdotool x11-xkb-utils
  firefox-esr webkit2gtk-driver pulseaudio)
# Their build trees configure the tests too.
gtest_packages=(libgtest-dev googletest)
bench_packages=("${gtest_packages[@]}" libbenchmark-dev)
measure_packages=("${gtest_packages[@]}" xvfb xdotool time libxtst-dev libxdamage-dev)

usage() {
  sed -n '/^#   bash/,/^# With no group/p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

wanted=()
print_only=0
(($# > 0)) || set -- --play
for group in "$@"; do
  case $group in
    --play) wanted+=("${build_packages[@]}") ;;
    --test) wanted+=("${build_packages[@]}" "${deb_packages[@]}" "${test_packages[@]}") ;;
    --web) wanted+=("${web_packages[@]}") ;;
    --web-test) wanted+=("${web_packages[@]}" "${web_test_packages[@]}") ;;
    --deb) wanted+=("${build_packages[@]}" "${deb_packages[@]}") ;;
    --bench) wanted+=("${build_packages[@]}" "${bench_packages[@]}") ;;
    --measure) wanted+=("${build_packages[@]}" "${measure_packages[@]}") ;;
    --print) print_only=1 ;;
    *) usage ;;
  esac
done

# One query for all: installed packages show as "ii"; unknown ones are not
# listed at all.
declare -A installed=()
while read -r state name; do
  [[ $state == ii ]] && installed[${name%%:*}]=1
done < <(dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' "${wanted[@]}" 2>/dev/null || true)

missing=()
declare -A listed=()
for p in "${wanted[@]}"; do
  [[ -n ${installed[$p]:-} || -n ${listed[$p]:-} ]] && continue
  # A node from elsewhere (nodesource) also brings npm.
  if [[ $p == npm ]] && command -v npm >/dev/null; then continue; fi
  listed[$p]=1
  missing+=("$p")
done
if ((print_only)); then
  ((${#missing[@]} == 0)) || printf '%s\n' "${missing[@]}"
  exit 0
fi
((${#missing[@]} > 0)) || exit 0

# The one line to run, on stdout; with sudo when there is one.
advise() {
  echo "These Debian packages are missing: ${missing[*]}" >&2
  if command -v sudo >/dev/null; then
    echo "Install them with sudo (or as root, without it), then run this again:" >&2
    echo "sudo apt-get install --no-install-recommends ${missing[*]}"
  else
    echo "Install them as root, then run this again:" >&2
    echo "apt-get install --no-install-recommends ${missing[*]}"
  fi
  exit 1
}
as_root=()
if [[ $(id -u) -ne 0 ]]; then
  if sudo -n true 2>/dev/null; then
    as_root=(sudo -n)
  elif command -v sudo >/dev/null && [[ -t 0 ]]; then
    # Someone at a terminal is asked for the password once, by sudo itself.
    echo "These Debian packages are missing: ${missing[*]}; installing them with sudo." >&2
    sudo -v || advise
    as_root=(sudo)
  else
    advise
  fi
fi
echo "Installing: ${missing[*]}" >&2
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
