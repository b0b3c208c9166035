#!/usr/bin/env bash
# Builds the fuzz programs with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) in build-fuzz/ and runs each for a bounded time,
# starting from the committed seed corpus and regression inputs.
#   scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]   (default 60, all targets)
# New inputs go to build-fuzz/corpus/<target>/, which later runs reuse; a
# failing input is written to build-fuzz/artifacts/<target>/ and the script
# fails.  Keep such an input under fuzz/regressions/<target>/ once the fault
# is mended: the ordinary tests replay it.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
bash scripts/deps.sh clang libclang-rt-14-dev
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DMORVEX_FUZZ=ON -DMORVEX_BUILD_TESTS=OFF -DMORVEX_BUILD_BENCH=OFF \
  -DMORVEX_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j 2 >/dev/null

# Longest input per target: files somewhat larger than the block and chunk
# sizes that the targets must cut at.
declare -A max_len=([file_check]=8192 [signature_search]=2048 [sig_array]=1024 [davod_args]=1024 [hdrgen_args]=1024 [blkcheck_scan]=4096 [object_mark]=8192)

targets=("$@")
if ((${#targets[@]} == 0)); then
  for exe in build-fuzz/fuzz/*_fuzz; do
    name=$(basename "$exe")
    targets+=("${name%_fuzz}")
  done
fi

failed=()
summary=()
for t in "${targets[@]}"; do
  exe=build-fuzz/fuzz/${t}_fuzz
  work=build-fuzz/corpus/$t
  artifacts=build-fuzz/artifacts/$t
  mkdir -p "$work" "$artifacts"
  inputs=("$work")
  for kept in fuzz/corpus/$t fuzz/regressions/$t; do
    [ -d "$kept" ] && inputs+=("$kept")
  done
  log=build-fuzz/$t.log
  echo "fuzzing $t for ${seconds}s"
  if "$exe" -max_total_time="$seconds" -max_len="${max_len[$t]:-4096}" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts/" \
    "${inputs[@]}" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    summary+=("$t: $runs executions in ${seconds}s, no failure")
  else
    grep -E 'property failed|ERROR: |SUMMARY: |Test unit written' "$log" || tail -n 30 "$log"
    failed+=("$t")
    summary+=("$t: FAILED (log $log)")
  fi
done
printf '%s\n' "${summary[@]}"
if ((${#failed[@]})); then
  echo "fuzz targets that failed: ${failed[*]}"
  exit 1
fi
