#!/usr/bin/env bash
# Runs the tests under valgrind memcheck, in build/: the library's test
# program itself, and every program that the tests start (the tools and the
# protected programs, end to end) through MORVEX_RUN_WRAPPER.  Any invalid
# access, use of an undefined value or lost block fails the test that ran it.
# Blocks still reachable at exit are allowed: the brander keeps its copy of
# the array and its user-data buffer until it ends, by design.
#   scripts/memcheck.sh [CTEST_REGEX]
# By default every test but the property tests over many programs, whose runs
# take too long under valgrind; the fault and end-to-end tests cover the same
# code paths.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh valgrind
cmake -S . -B build -DMORVEX_WERROR=ON >/dev/null
cmake --build build -j 2 >/dev/null
valgrind=(valgrind -q --error-exitcode=97 --leak-check=full
  --show-leak-kinds=definite,indirect,possible
  --errors-for-leak-kinds=definite,indirect,possible)
echo "memcheck: library test program"
"${valgrind[@]}" build/tests/library_test --gtest_brief=1
echo "memcheck: programs started by the tests"
if [ -n "${1:-}" ]; then
  select=(-R "$1")
else
  select=(-E 'Properties|ManyPrograms')
fi
MORVEX_RUN_WRAPPER="${valgrind[*]}" ctest --test-dir build --output-on-failure -j 2 "${select[@]}"
