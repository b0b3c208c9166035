#!/bin/sh
# `cmake --install --strip` leaves the branded tools as built: each passes
# blkcheck and its own check.
# usage: install_strip.sh BUILD_DIR PREFIX
set -eu
# A cross build's programs run through EMULATOR and carry the suffix EXE.
run=${EMULATOR:-} exe=${EXE:-}
rm -rf "$2"
cmake --install "$1" --prefix "$2" --strip >/dev/null
for tool in hdrgen davod blkcheck; do
  $run "$2/bin/blkcheck$exe" "$2/bin/$tool$exe"
done
out=$($run "$2/bin/blkcheck$exe" "$2/bin/blkcheck$exe")
case $out in Warning*) echo "$out"; exit 1 ;; esac
