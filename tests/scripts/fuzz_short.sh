#!/usr/bin/env bash
# CTest labels: no-sanitizer
# CTest resource lock: cpu_hungry
# A short run of every fuzz target, as part of the test command.
# Arguments: BUILD_DIR SOURCE_DIR (as CTest gives them).
# The fuzz targets are built by the test command (scripts/test.sh) with clang
# in BUILD_DIR/fuzz-build (or BOTNIM_FUZZ_BUILD_DIR); this runs each from the
# seed corpus for BOTNIM_FUZZ_SECONDS (20 by default) in parallel, and fails
# when any target reports a finding.
# Exit 77 (skipped) when the targets were not built, and in a sanitizer
# build, where the fuzzers' own sanitizers would be doubled for nothing.
set -uo pipefail
build_dir=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
seconds=${BOTNIM_FUZZ_SECONDS:-20}

if grep -q '^BOTNIM_SANITIZE:BOOL=ON' "$build_dir/CMakeCache.txt" 2>/dev/null; then
  echo "fuzz_short: sanitizer build, skipped (the normal build runs it)"
  exit 77
fi
fuzz_dir=${BOTNIM_FUZZ_BUILD_DIR:-$build_dir/fuzz-build}
targets=()
for source in "$source_dir"/tests/fuzz/fuzz_*.cpp; do
  target=$(basename "$source" .cpp)
  if [[ ! -x "$fuzz_dir/tests/fuzz/$target" ]]; then
    echo "fuzz_short: $fuzz_dir/tests/fuzz/$target not built (scripts/test.sh builds it), skipped"
    exit 77
  fi
  targets+=("$target")
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pids=()
for target in "${targets[@]}"; do
  mkdir -p "$work/$target/corpus" "$work/$target/artifacts"
  "$fuzz_dir/tests/fuzz/$target" -max_total_time="$seconds" -max_len=22000 -timeout=120 \
    -artifact_prefix="$work/$target/artifacts/" \
    "$work/$target/corpus" "$source_dir/tests/fuzz/corpus/$target" >"$work/$target/log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  if ! wait "${pids[$i]}"; then
    status=1
    echo "== $target: finding =="
    grep -E 'fuzz check failed|ERROR|SUMMARY' "$work/$target/log" | head -20
    for artifact in "$work/$target/artifacts"/*; do
      [[ -e "$artifact" ]] || continue
      mkdir -p "$build_dir/fuzz_findings"
      cp "$artifact" "$build_dir/fuzz_findings/$target-$(basename "$artifact")"
      echo "kept as $build_dir/fuzz_findings/$target-$(basename "$artifact")"
    done
  else
    echo "$target: $(grep -Eo 'Done [0-9]+ runs in [0-9]+ second' "$work/$target/log" | tail -1)s, no finding"
  fi
done
exit $status
