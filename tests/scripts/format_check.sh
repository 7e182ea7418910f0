#!/usr/bin/env bash
# Every C++ source of the project is in the repository's clang-format style
# (.clang-format); names the files that are not.
# Arguments: BUILD_DIR SOURCE_DIR (as CTest gives them).
set -uo pipefail
source_dir=$(cd "$2" && pwd)
command -v clang-format >/dev/null || { echo "skipped: clang-format not found"; exit 77; }
cd "$source_dir"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t sources < <(git ls-files '*.cpp' '*.h')
else
  mapfile -t sources < <(find . -path ./build\* -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
fi
# One clang-format per file, as many at once as the test command's jobs:
# each prints the name of a file that is not in style.
mapfile -t unformatted < <(printf '%s\0' "${sources[@]}" |
  xargs -0 -P "${BOTNIM_JOBS:-$(nproc)}" -I{} sh -c \
    '[ ! -f "$1" ] || clang-format --dry-run --Werror "$1" >/dev/null 2>&1 || echo "$1"' sh {} | sort)
if ((${#unformatted[@]} > 0)); then
  echo "not in the clang-format style (run clang-format -i on them):"
  printf '  %s\n' "${unformatted[@]}"
  exit 1
fi
echo "format: ${#sources[@]} sources in style"
