#!/bin/sh
# A branding that fails fails the build, says why, and leaves no program.
# usage: run_refused.sh SOURCE BUILD_DIR [cmake arguments...]
set -eu
src=$1 build=$2
shift 2
rm -rf "$build"
cmake -S "$src" -B "$build" "$@" >/dev/null
if cmake --build "$build" >"$build.log" 2>&1; then
  echo "the build succeeded"
  exit 1
fi
grep -q "davod could not brand" "$build.log" || { cat "$build.log"; exit 1; }
grep -q "Signature found 2 times" "$build.log" || { cat "$build.log"; exit 1; }
[ ! -e "$build/twice" ] || { echo "the unbranded program was left behind"; exit 1; }
echo "refused as expected"
