#!/bin/sh
# A branding that fails fails the build, says why, and leaves no program;
# so does a protected program that never checks itself.
# usage: run_refused.sh SOURCE BUILD_DIR [cmake arguments...]
set -eu
src=$1 build=$2
shift 2
rm -rf "$build"
cmake -S "$src" -B "$build" "$@" >/dev/null
refused() { # TARGET LOG_TEXT...: the target's build fails, says each text, leaves no file
  target=$1
  shift
  if cmake --build "$build" --target "$target" >"$build.log" 2>&1; then
    echo "the build of $target succeeded"
    exit 1
  fi
  # CMake wraps long messages: the texts are looked for with lines joined.
  log=$(tr -s '\n ' '  ' <"$build.log")
  for text in "$@"; do
    case $log in
      *"$text"*) ;;
      *) cat "$build.log"; exit 1 ;;
    esac
  done
  [ ! -e "$build/$target" ] || { echo "the unbranded $target was left behind"; exit 1; }
}
refused twice "davod could not brand" "Signature found 2 times"
refused unchecked "unchecked is protected but never checks itself" "Add GUARD to its morvex_protect() call, or call morvex() in the program"
echo "refused as expected"
