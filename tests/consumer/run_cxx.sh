#!/bin/sh
# Builds the C++-only consumer; its program passes its own check.
# usage: run_cxx.sh SOURCE BUILD_DIR [cmake arguments...]
set -eu
src=$1 build=$2
shift 2
rm -rf "$build"
cmake -S "$src" -B "$build" "$@" >"$build.log" 2>&1 || { cat "$build.log"; exit 1; }
cmake --build "$build" >>"$build.log" 2>&1 || { cat "$build.log"; exit 1; }
[ -f "$build/morvex_protect/cxx_app/morvex_sig.cpp" ] || { echo "no C++ source generated"; exit 1; }
out=$("$build/cxx_app") || { echo "cxx_app: $out"; exit 1; }
[ "$out" = "status 0: No error" ] || { echo "cxx_app: $out"; exit 1; }
echo "cxx_app: $out"
