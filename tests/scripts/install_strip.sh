#!/bin/sh
# `cmake --install --strip` leaves the branded tools as built: each passes
# blkcheck and its own check.
# usage: install_strip.sh BUILD_DIR PREFIX
set -eu
rm -rf "$2"
cmake --install "$1" --prefix "$2" --strip >/dev/null
for tool in hdrgen davod blkcheck; do
  "$2/bin/blkcheck" "$2/bin/$tool"
done
out=$("$2/bin/blkcheck" "$2/bin/blkcheck")
case $out in Warning*) echo "$out"; exit 1 ;; esac
