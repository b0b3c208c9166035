#!/bin/sh
# `cmake --install --strip` strips the branded tools and re-brands them:
# each passes blkcheck and its own check.
# usage: install_strip.sh BUILD_DIR PREFIX
set -eu
# A cross build's programs run through EMULATOR and carry the suffix EXE.
run=${EMULATOR:-} exe=${EXE:-}
rm -rf "$2"
cmake --install "$1" --prefix "$2" --strip >/dev/null
# The tools are named relative to their folder: a Windows tool reads a name
# that begins with '/' as a switch.
cd "$2/bin"
for tool in hdrgen davod blkcheck; do
  $run "./blkcheck$exe" "$tool$exe"
done
out=$($run "./blkcheck$exe" "blkcheck$exe")
case $out in Warning*) echo "$out"; exit 1 ;; esac
