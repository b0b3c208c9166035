#!/bin/sh
# The installed CMake package works whatever cmake_minimum_required the
# consumer states, from old ones to the package's own floor, and without
# one: each consumer configures, builds a guarded program and a program that
# calls the check itself, and both run silently.
# usage: consumer_policies.sh PREFIX WORK_DIR [cmake arguments...]
set -eu
prefix=$1 work=$2
shift 2
rm -rf "$work"
mkdir -p "$work/src"
cat >"$work/src/main.c" <<'C'
#include <stdio.h>
#include "morvex.h"
int main(int argc, char **argv) {
    int status = morvex(blk_self_path(argv[0]), 8000);
    (void)argc;
    if (status != 0) {
        printf("check failed: %s\n", get_blk_err_msg(status));
        return 1;
    }
    return 0;
}
C
echo 'int main(void) { return 0; }' >"$work/src/guarded.c"

fail=0
for minimum in none 3.5 3.10 3.16 3.21 3.25; do
  {
    [ "$minimum" = none ] || echo "cmake_minimum_required(VERSION $minimum)"
    echo 'project(policies C)'
    echo 'find_package(Morvex 2 REQUIRED)'
    echo 'add_executable(app main.c)'
    echo 'morvex_protect(app CHECK crc32)'
    echo 'add_executable(guarded guarded.c)'
    echo 'morvex_protect(guarded GUARD)'
  } >"$work/src/CMakeLists.txt"
  build="$work/build-$minimum"
  if ! cmake -S "$work/src" -B "$build" -DCMAKE_PREFIX_PATH="$prefix" "$@" >"$build.log" 2>&1 ||
    ! cmake --build "$build" >>"$build.log" 2>&1; then
    echo "cmake_minimum_required $minimum: the build failed:"
    cat "$build.log"
    fail=1
    continue
  fi
  for prog in app guarded; do
    out=$(timeout 120 "$build/$prog" 2>&1) || { echo "$minimum: $prog: $out"; fail=1; }
    [ -z "$out" ] || { echo "$minimum: $prog said: $out"; fail=1; }
  done
  echo "cmake_minimum_required $minimum: builds and runs"
done
exit "$fail"
