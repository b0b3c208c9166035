#!/usr/bin/env bash
# Builds everything and runs every test, on this machine or for another host.
#   scripts/test.sh                  in build/, warnings as errors
#   scripts/test.sh --sanitize       the same tests under AddressSanitizer and
#                                    UndefinedBehaviorSanitizer, in build-asan/
#   scripts/test.sh --host HOST      the same tests built for another host, in
#                                    build-HOST/, with its toolchain file
#                                    cmake/toolchain-HOST.cmake:
#     m32      32-bit x86 (gcc -m32), run natively
#     s390x    big-endian s390x Linux, run under qemu-user
#     aarch64  64-bit Arm Linux, run under qemu-user
#     windows  64-bit Windows (mingw-w64), run under wine
# Each installs the Debian packages it needs.  --sanitize runs on this
# machine's own host only.  The tests run with glibc's MALLOC_PERTURB_ set
# (see below).
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  echo "usage: scripts/test.sh [--sanitize] [--host m32|s390x|aarch64|windows]" >&2
  exit 2
}

sanitize=0
host=""
while (($#)); do
  case "$1" in
    --sanitize) sanitize=1 ;;
    --host)
      [ $# -ge 2 ] || usage
      host=$2
      shift
      ;;
    --host=*) host=${1#--host=} ;;
    *) usage ;;
  esac
  shift
done
case "$host" in
  "" | m32 | s390x | aarch64 | windows) ;;
  *) usage ;;
esac
if [ -n "$host" ] && ((sanitize)); then
  echo "scripts/test.sh: --sanitize runs on this machine's own host only" >&2
  exit 2
fi

bash scripts/deps.sh
dir=build
flags=(-DMORVEX_WERROR=ON)
ctest_flags=()
case "$host" in
  "")
    # The guard's start-mode test starts a program under both.
    bash scripts/deps.sh valgrind qemu-user
    if ((sanitize)); then
      dir=build-asan
      flags+=(-DMORVEX_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
    fi
    ;;
  m32)
    # The compiler's 32-bit libraries (gcc-N-multilib), not Debian's
    # gcc-multilib, which would remove every cross compiler (see
    # cmake/toolchain-m32.cmake).
    v=$(gcc -dumpversion | cut -d. -f1)
    bash scripts/deps.sh "gcc-$v-multilib" "g++-$v-multilib" googletest
    ;;
  s390x | aarch64)
    bash scripts/deps.sh "gcc-$host-linux-gnu" "g++-$host-linux-gnu" qemu-user googletest
    ;;
  windows)
    bash scripts/deps.sh mingw-w64 wine wine64 googletest
    ;;
esac
if [ -n "$host" ]; then
  dir=build-$host
  flags+=("-DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-$host.cmake")
fi

cmake -S . -B "$dir" "${flags[@]}"
cmake --build "$dir" -j "$(nproc)"

if [ "$host" = windows ]; then
  # A wine prefix of the build's own, made once before the tests run side by
  # side; no display, no debug chatter, no offers to install browser or .NET
  # parts.
  export WINEPREFIX="$PWD/$dir/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  unset DISPLAY
  [ -d "$WINEPREFIX" ] || wineboot --init >/dev/null 2>&1 || true
  # One wine server and its background services for the whole run, started
  # here with their output to /dev/null: started by a test, they would keep
  # its output pipe open, and test discovery would wait for them; tests that
  # start while a server shuts down could fail to start at all.
  wineserver -k 2>/dev/null || true  # the one wineboot may have left
  wineserver -p
  trap 'wineserver -k || true' EXIT
  wine cmd.exe /c exit >/dev/null 2>&1 </dev/null || true
  # Now and then wine fails to start a test program at all (the test "fails"
  # at once, with no output); such a test is run again, up to three times in
  # all.  The other hosts' suites run every test once.
  ctest_flags+=(--repeat until-pass:3)
fi
# glibc fills each block it hands out with this byte (its complement) and
# each block freed with the byte itself, so that a program that reads heap
# memory it never set, or memory it freed, sees no zeros and fails a test,
# where a fresh heap would read as zeros and pass.  Blocks that glibc maps
# on their own (128 KiB and more by default) come zeroed from the system
# still.  No cost worth measuring; the sanitizers' and wine's allocators
# ignore it.
export MALLOC_PERTURB_=165
rc=0
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" "${ctest_flags[@]}" || rc=$?
verdict="every test passed"
((rc == 0)) || verdict="some tests FAILED (see above)"
echo "scripts/test.sh: built in $dir/ and ran its tests: $verdict;" \
  "full log: $dir/Testing/Temporary/LastTest.log"
exit "$rc"
