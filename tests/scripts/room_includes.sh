#!/usr/bin/env bash
# The rooms' include rule as the build enforces it (cmake/rooms.cmake): a
# small tree of two rooms, figures above machine, is built with the
# project's own room functions, once for each way figures/board.cpp can
# reach a header. Reaching into a room above (shell/) must stop the build,
# by a relative path as by the include root; reaching the room below must
# not. It holds in every shape of build the project is built in: Make and
# Ninja (which deletes the compiler's dependency lists once it has read
# them), GCC and clang, and with a space in the path of the tree and of
# the build directory. Args: BUILD_DIR SOURCE_DIR.
set -uo pipefail
source_dir=$(cd "${2:?source dir}" && pwd)
command -v cmake >/dev/null || { echo "skipped: no cmake"; exit 77; }
command -v c++ >/dev/null || { echo "skipped: no C++ compiler"; exit 77; }
# generator|C++ compiler: Make with the system's compiler always, the others
# where they are installed (scripts/install-deps.sh --test installs them).
shapes=("Unix Makefiles|c++")
command -v ninja >/dev/null && shapes+=("Ninja|g++")
command -v clang++ >/dev/null && shapes+=("Unix Makefiles|clang++")
command -v ninja >/dev/null && command -v clang++ >/dev/null && shapes+=("Ninja|clang++")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

tree="$work/source tree"
mkdir -p "$tree/cmake" "$tree/machine" "$tree/figures" "$tree/shell"
cp "$source_dir"/cmake/{rooms,check_room_includes,warnings}.cmake "$source_dir"/cmake/room_compile.sh "$tree/cmake/"
cat >"$tree/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(RoomIncludes LANGUAGES CXX)
include(cmake/warnings.cmake)
include(cmake/rooms.cmake)
botnim_room(TARGET low DIR machine SOURCES machine/screen.cpp)
botnim_room(TARGET high DIR figures SOURCES figures/board.cpp LINKS low)
CMAKE
echo 'inline int screen_width() { return 320; }' >"$tree/machine/screen.h"
echo '#include "machine/screen.h"
int screen() { return screen_width(); }' >"$tree/machine/screen.cpp"
echo 'inline int menu_rows() { return 25; }' >"$tree/shell/menu.h"
# A header of the room below that itself reaches up.
echo '#include "../shell/menu.h"' >"$tree/machine/reaches_up.h"
echo 'int board() { return 1; }' >"$tree/figures/board.cpp"

# include line of figures/board.cpp | whether the build must pass | what the failure must name
cases=(
  '#include "machine/screen.h"|pass|'
  '#include "../machine/screen.h"|pass|'
  '#include "shell/menu.h"|fail|shell/menu.h'
  '#include "../shell/menu.h"|fail|figures/board.cpp reads shell/menu.h'
  '#include "../figures/../shell/menu.h"|fail|figures/board.cpp reads shell/menu.h'
  '#include "machine/reaches_up.h"|fail|figures/board.cpp reads shell/menu.h'
)
for shape in "${shapes[@]}"; do
  IFS='|' read -r generator compiler <<<"$shape"
  build="$work/build dir/$generator $compiler"
  # One configuration per shape; each case is a change of board.cpp that the
  # next build must check anew.
  CXX=$compiler cmake -G "$generator" -S "$tree" -B "$build" >"$work/configure.log" 2>&1 ||
    { fail "$shape: configure"; sed 's/^/  /' "$work/configure.log" | tail -15; continue; }
  for case in "${cases[@]}"; do
    IFS='|' read -r include expected names <<<"$case"
    printf '%s\nint board() { return 1; }\n' "$include" >"$tree/figures/board.cpp"
    if cmake --build "$build" >"$work/build.log" 2>&1; then outcome=pass; else outcome=fail; fi
    if [[ $outcome != "$expected" ]]; then
      fail "$shape, $include: the build should $expected; it did not"
      sed 's/^/  /' "$work/build.log" | tail -15
    elif [[ -n $names ]] && ! grep -qF "$names" "$work/build.log"; then
      fail "$shape, $include: the failure does not name '$names'"
      sed 's/^/  /' "$work/build.log" | tail -15
    fi
    # A failed check leaves no library behind, so the next build checks again.
    if [[ $expected == fail ]] && cmake --build "$build" >/dev/null 2>&1; then
      fail "$shape, $include: a second build passed"
    fi
  done
done

((failures == 0)) || exit 1
echo "room includes: ${#cases[@]} ways of including checked in ${#shapes[@]} shapes of build: ${shapes[*]}"
