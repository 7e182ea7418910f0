#!/usr/bin/env bash
# Builds the Debian package botling-nim_VERSION_ARCH.deb: installs what that
# needs (scripts/install-deps.sh --deb), then a build of its own (prefix
# /usr, Debian's games layout, no tests or benchmarks, Debian's hardening
# flags from dpkg-buildflags) and `cpack -G DEB`. Repeated runs rebuild only
# what changed. The last line printed is the package's path.
#
# The package is reproducible: built from the same sources it is the same
# byte for byte, whatever the build directory and whenever it is built. All
# times in it are the date of the newest entry of packaging/changelog
# (SOURCE_DATE_EPOCH), and neither the source nor the build directory is
# written into any file.
#
# Usage: scripts/build-deb.sh [BUILD_DIR]   (default: build-deb; BOTNIM_JOBS=N
# limits the parallel compiles, by default one per processor)
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$source_dir/build-deb}

bash "$source_dir/scripts/install-deps.sh" --deb >&2

mkdir -p "$build"
build=$(cd "$build" && pwd)
# The directories go into compiler flags, which CMake splits at blanks.
case "$source_dir$build" in
  *[[:space:]]*)
    echo "build-deb.sh: the source and build directories' paths may not contain blanks: $source_dir, $build" >&2
    exit 2
    ;;
esac

SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$source_dir/packaging/changelog" -STimestamp)
export SOURCE_DATE_EPOCH
# Files cpack stages keep the build's umask in their modes.
umask 022

# The flags Debian builds its packages with: fortified functions, stack
# protector, read-only relocations, immediate binding; and the directories
# mapped to "." in the debugging data and in __FILE__, so that no path of
# this machine stays in the programs.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
prefix_maps="-ffile-prefix-map=$source_dir=. -ffile-prefix-map=$build=."
cxxflags="$(cd "$source_dir" && dpkg-buildflags --get CPPFLAGS) $(cd "$source_dir" && dpkg-buildflags --get CXXFLAGS) $prefix_maps"
ldflags=$(dpkg-buildflags --get LDFLAGS)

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
