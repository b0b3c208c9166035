#!/usr/bin/env bash
# Runs the tests under valgrind memcheck, in build/: the library's test
# program itself, and every program built here that the tests start (the
# tools and the protected programs, end to end) through MORVEX_RUN_WRAPPER;
# compilers and shells that tests start run as they are.  Any invalid
# access, use of an undefined value or lost block fails the test that ran it.
# Blocks still reachable at exit are allowed for the programs the tests
# start; the brander itself must hold nothing at exit.
#   scripts/memcheck.sh [CTEST_REGEX]
# By default every test but the property tests over many programs, whose runs
# take too long under valgrind (the fault and end-to-end tests cover the same
# code paths), and the tools run against a file that another process keeps
# shortening: under valgrind a read past the new end of the tools' mapping
# does not always reach their SIGBUS handler (valgrind ends the program with
# SIGSEGV instead), while run natively and under the sanitizers it does.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh valgrind
source scripts/lib/build_dir.sh
configure_build build
cmake --build build -j 2 >/dev/null
# The allocation fault tests' copies of the tools bring their own operator new:
# valgrind leaves allocation functions that a program defines itself alone.
valgrind=(valgrind -q --soname-synonyms=somalloc=nouserintercepts --error-exitcode=97 --leak-check=full
  --show-leak-kinds=definite,indirect,possible
  --errors-for-leak-kinds=definite,indirect,possible)
echo "memcheck: the brander holds nothing at exit"
# A branding with user data: the run's state, the copy of the array and the
# user data included, is gone when davod ends.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp build/tests/davod/davod_target_crc32_40 "$work/prog"
(cd "$work" && valgrind -q --leak-check=full --show-leak-kinds=all --log-file="$work/vg.log" \
  "$OLDPWD/build/davod/davod" prog /s=e2e_target_sig /c=crc32 /us=memcheck >"$work/out.txt") || {
  cat "$work/out.txt" "$work/vg.log"
  echo "memcheck: the branding failed"
  exit 1
}
if grep -qE 'still reachable|definitely|indirectly|possibly' "$work/vg.log"; then
  cat "$work/vg.log"
  echo "memcheck: the brander holds blocks at exit"
  exit 1
fi
echo "memcheck: library test programs"
"${valgrind[@]}" build/tests/lib/library_test --gtest_brief=1
# Linux builds only (it wraps the C library's pread).
[ ! -x build/tests/lib/shrinking_file_test ] ||
  "${valgrind[@]}" build/tests/lib/shrinking_file_test --gtest_brief=1
echo "memcheck: programs started by the tests"
if [ -n "${1:-}" ]; then
  select=(-R "$1")
else
  select=(-E 'Properties|ManyPrograms|ChangingFile.ToolsEndWithAnExitCodeOfTheirOwn')
fi
MORVEX_RUN_WRAPPER="${valgrind[*]}" MORVEX_RUN_WRAPPER_SCOPE="$(pwd)/build" ctest --test-dir build --output-on-failure -j 2 "${select[@]}"
