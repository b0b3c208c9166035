#!/usr/bin/env bash
# Measures which lines, functions and branches of the product code (the
# library, the host layer, the tools' shared code, the guard and the tools)
# the whole test suite runs, and lists every line it leaves unrun.
#   scripts/coverage.sh [CTEST_REGEX]
# Builds with gcc --coverage at -O0 in build-coverage/, runs the tests there
# (all of them, or those CTEST_REGEX names) and prints the figures per folder
# of the product code, each with the number of files it counts, and the list
# of unrun lines per file.  Branches that only an exception or
# unreachable code would take are left out of the count.  A developer's
# tool: it sets no threshold and fails only when the build or a test does.
#
# Every program the tests start writes its counts under one folder of the
# run's own (GCOV_PREFIX), where a count file is made for each object
# beforehand, empty and writable by every user: a program that a test starts
# as another user (the unreadable file tests) then counts too, and prints no
# "profiling: ... Cannot open" line beside the output that its test compares.
# The counts go back beside the build's notes after the tests.  A module
# that ends its process with _Exit (the guard refusing its file) writes its
# counts first (scripts/lib/coverage_runtime.c, linked into every program
# and library of this build).
#
# A run under a limit on the size of written files (the write failure
# tests) lifts it at exit where it can (davod's tests lower only the soft
# limit); where it cannot (hdrgen's, whose shell lowers both), the run writes
# its counts apart and is not counted, since a count file that it cut short
# would spoil the counts of every later run (coverage_runtime.c again).  Nor
# are the children that a test lets a signal end.  The lines only such runs
# reach show as unrun; every other unrun line has a comment that says why no
# test reaches it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh gcovr
dir=build-coverage
cov=--coverage
mkdir -p "$dir"
"${CC:-cc}" -O2 -c scripts/lib/coverage_runtime.c -o "$dir/coverage_runtime.o"
link="$cov -Wl,--wrap=_Exit $PWD/$dir/coverage_runtime.o"
# gcov finds the sources by the names the compiler was given: absolute ones,
# not those that ccache makes relative to its base folder.
unset CCACHE_BASEDIR
cmake -S . -B "$dir" -DMORVEX_WERROR=ON -DCMAKE_BUILD_TYPE=Debug -DMORVEX_BUILD_BENCH=OFF \
  "-DCMAKE_C_FLAGS=$cov" "-DCMAKE_CXX_FLAGS=$cov" "-DCMAKE_EXE_LINKER_FLAGS=$link" \
  "-DCMAKE_SHARED_LINKER_FLAGS=$link" "-DCMAKE_MODULE_LINKER_FLAGS=$link" >/dev/null
cmake --build "$dir" -j "$(nproc)" >"$dir/build.log" 2>&1 || {
  tail -40 "$dir/build.log" >&2
  echo "coverage: the build failed (log $dir/build.log)" >&2
  exit 1
}
# Counts from an earlier run would add to this one's.
find "$dir" -name '*.gcda' -delete
build=$PWD/$dir
counts=$(mktemp -d)
trap 'rm -rf "$counts"' EXIT
chmod 755 "$counts"
while IFS= read -r -d '' notes; do
  data=$counts${notes%.gcno}.gcda
  mkdir -p "${data%/*}"
  : >"$data"
  chmod 666 "$data"
done < <(find "$build" -name '*.gcno' -print0)
select=()
[ -z "${1:-}" ] || select=(-R "$1")
GCOV_PREFIX=$counts ctest --test-dir "$dir" -j "$(nproc)" "${select[@]}" \
  >"$dir/coverage-tests.log" 2>&1 || {
  grep -E 'tests passed|Failed|\*\*\*' "$dir/coverage-tests.log" >&2 || true
  echo "coverage: tests failed (log $dir/coverage-tests.log)" >&2
  exit 1
}
# The objects that ran, back beside their notes (gcov reads the two side by
# side); an empty count file belongs to an object that never ran.
find "$counts" -name '*.gcda' -empty -delete
[ ! -d "$counts$build" ] || cp -R "$counts$build/." "$build/"
# The product code only; the CRC table generator runs at build time.
filters=()
for d in lib host common guard hdrgen davod blkcheck; do
  filters+=(--filter "$PWD/$d/")
done
gcovr=(gcovr --root . --object-directory "$dir" "${filters[@]}"
  --exclude "$PWD/gen/gen_crc32_tables.cpp"
  --exclude-throw-branches --exclude-unreachable-branches)
# gcov's complaints about programs the tests compile (their sources are
# gone) go to a log.
"${gcovr[@]}" --txt "$dir/coverage.txt" --json-summary "$dir/coverage-summary.json" \
  2>"$dir/gcovr.log"
echo "What the tests run of the product code, per folder (the tests, fuzz"
echo "targets, benchmarks and gen/ are not counted):"
python3 scripts/lib/coverage_areas.py "$dir/coverage-summary.json"
echo
echo "Unrun lines of product code, per file:"
awk '$1 ~ /\// && $5 != "" { print "  " $1 ": " $5 }' "$dir/coverage.txt"
