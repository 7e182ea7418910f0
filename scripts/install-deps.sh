#!/usr/bin/env bash
# Installs the Debian packages that building, playing and testing need, and
# only those that are missing. Non-interactive; uses sudo when not root.
#   --test  also what the test suite runs
#   --deb   also what building the Debian package needs (scripts/build-deb.sh)
set -euo pipefail

packages=(
  build-essential cmake pkg-config      # compiler and build
  libsdl2-dev                           # window, keyboard, audio
  libpng-dev                            # screenshots and the sprite tool
  libgtest-dev googletest               # tests
  console-setup-linux                   # the console fonts of the PC's 8x8 font
)
deb_packages=(file dpkg-dev)            # cpack's package: its dependencies and checks
if [[ "${1:-}" == "--deb" ]]; then
  packages+=("${deb_packages[@]}")
fi
if [[ "${1:-}" == "--test" ]]; then
  packages+=(
    xvfb xdotool x11-apps x11-utils     # the end-to-end test in a real X server
    openbox                             # a window manager there, for full screen and closing
    imagemagick                         # reading window captures back
    clang libclang-rt-14-dev            # fuzz targets
    clang-format                        # the style check
    libbenchmark-dev                    # benchmarks
    sox                                 # sound checks
    inotify-tools                       # waiting for the game to read its files
    debootstrap lintian                 # the Debian package: installed in a clean root, checked
    "${deb_packages[@]}"
    reuse                               # every file's licence and copyright
  )
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
    missing+=("$p")
  fi
done
if ((${#missing[@]} == 0)); then
  exit 0
fi

sudo=()
if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
