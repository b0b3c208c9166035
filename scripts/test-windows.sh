#!/usr/bin/env bash
# Builds everything for 64-bit Windows with mingw-w64 in build-windows/ and
# runs every test under wine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh mingw-w64 wine wine64 googletest
cmake -S . -B build-windows -DMORVEX_WERROR=ON \
  -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-windows.cmake
cmake --build build-windows -j "$(nproc)"
# A wine prefix of the build's own, made once before the tests run side by
# side; no display, no debug chatter, no offers to install browser or .NET
# parts.
export WINEPREFIX="$PWD/build-windows/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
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
ctest --test-dir build-windows --output-on-failure -j "$(nproc)" --repeat until-pass:3
