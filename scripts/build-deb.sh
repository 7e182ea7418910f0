#!/usr/bin/env bash
# Builds the Debian package botling-nim_VERSION_ARCH.deb: a build of its own
# (prefix /usr, Debian's games layout, no tests or benchmarks, Debian's
# hardening flags from dpkg-buildflags), then `cpack -G DEB`. Repeated runs
# rebuild only what changed. The last line printed is the package's path.
#
# Usage: scripts/build-deb.sh [BUILD_DIR]   (default: build-deb)
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$source_dir/build-deb}
mkdir -p "$build"
build=$(cd "$build" && pwd)
bash "$source_dir/scripts/install-deps.sh" --deb >&2

# The flags Debian builds its packages with: fortified functions, stack
# protector, read-only relocations, immediate binding.
cxxflags="-g -O2"
ldflags=""
if command -v dpkg-buildflags >/dev/null; then
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  cxxflags="$(cd "$source_dir" && dpkg-buildflags --get CPPFLAGS) $(cd "$source_dir" && dpkg-buildflags --get CXXFLAGS)"
  ldflags=$(dpkg-buildflags --get LDFLAGS)
fi

cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_INSTALL_PREFIX=/usr -DBOTNIM_GAMES_LAYOUT=ON \
  -DBOTNIM_TESTS=OFF -DBOTNIM_BENCH=OFF -DBOTNIM_FUZZ=OFF \
  "-DCMAKE_CXX_FLAGS=$cxxflags" "-DCMAKE_EXE_LINKER_FLAGS=$ldflags" >"$build/configure.log" 2>&1 ||
  { cat "$build/configure.log"; exit 1; }
cmake --build "$build" -j "${BOTNIM_JOBS:-$(nproc)}" >"$build/build.log" 2>&1 || { tail -n 50 "$build/build.log"; exit 1; }
rm -f "$build"/botling-nim_*.deb
(cd "$build" && cpack -G DEB >"$build/cpack.log" 2>&1) || { cat "$build/cpack.log"; exit 1; }
debs=("$build"/botling-nim_*.deb)
[[ -f ${debs[0]} ]] || { echo "cpack made no botling-nim_*.deb in $build"; exit 1; }
echo "${debs[0]}"
