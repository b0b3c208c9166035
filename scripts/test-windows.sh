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
# One wine server for the whole run: tests that start while another one's
# server shuts down could otherwise fail to start at all.
wineserver -p
trap 'wineserver -k || true' EXIT
ctest --test-dir build-windows --output-on-failure -j "$(nproc)"
