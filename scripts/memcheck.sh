#!/usr/bin/env bash
# Runs the tests under valgrind memcheck, in build/: the library's test
# program itself, and every program built here that the tests start (the
# tools and the protected programs, end to end) through MORVEX_RUN_WRAPPER;
# compilers and shells that tests start run as they are.  Any invalid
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
# The allocation fault tests' copy of davod brings its own operator new:
# valgrind leaves allocation functions that a program defines itself alone.
valgrind=(valgrind -q --soname-synonyms=somalloc=nouserintercepts --error-exitcode=97 --leak-check=full
  --show-leak-kinds=definite,indirect,possible
  --errors-for-leak-kinds=definite,indirect,possible)
echo "memcheck: what the brander keeps until it ends"
# A branding with user data leaves exactly two blocks: the copy of the array
# (check_sig_array) and the user data (add_user_data); nothing else is held
# at exit.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp build/tests/davod/davod_target_crc32_40 "$work/prog"
(cd "$work" && valgrind -q --leak-check=full --show-leak-kinds=all --log-file="$work/vg.log" \
  "$OLDPWD/build/davod/davod" prog /s=e2e_target_sig /c=crc32 /us=memcheck >"$work/out.txt") || {
  cat "$work/out.txt" "$work/vg.log"
  echo "memcheck: the branding failed"
  exit 1
}
kept=$(grep -c 'are still reachable in loss record' "$work/vg.log" || true)
owned=$(awk '/are still reachable in loss record/ {r = 1; next}
             r && /(check_sig_array|add_user_data)/ {n++; r = 0}
             /^==[0-9]+== *$/ {r = 0}
             END {print n + 0}' "$work/vg.log")
if [ "$kept" != 2 ] || [ "$owned" != 2 ] || grep -qE 'definitely|indirectly|possibly' "$work/vg.log"; then
  cat "$work/vg.log"
  echo "memcheck: the brander holds other blocks at exit than its array copy and user data"
  exit 1
fi
echo "memcheck: library test program"
"${valgrind[@]}" build/tests/lib/library_test --gtest_brief=1
echo "memcheck: programs started by the tests"
if [ -n "${1:-}" ]; then
  select=(-R "$1")
else
  select=(-E 'Properties|ManyPrograms')
fi
MORVEX_RUN_WRAPPER="${valgrind[*]}" MORVEX_RUN_WRAPPER_SCOPE="$(pwd)/build" ctest --test-dir build --output-on-failure -j 2 "${select[@]}"
