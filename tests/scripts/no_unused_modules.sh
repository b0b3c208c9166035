#!/bin/sh
# Links a C program that uses one block check function with the static
# library and checks that no symbol of another function's module came along.
# usage: no_unused_modules.sh CC "CFLAGS" INCLUDE_DIR LIBRARY SOURCE WORK_DIR NM SYMBOL...
set -eu
cc=$1 cflags=$2 inc=$3 lib=$4 src=$5 work=$6 nm=$7
shift 7
# A cross build's program runs through EMULATOR, carries the suffix EXE and
# links with LDFLAGS.
run=${EMULATOR:-} program="$work/program${EXE:-}"
mkdir -p "$work"
# shellcheck disable=SC2086
$cc $cflags -std=c99 -I"$inc" "$src" "$lib" ${LDFLAGS:-} -o "$program"
$run "$program" >/dev/null
# Defined symbols only: the library refers weakly to every block function,
# which links none of them.
symbols=$("$nm" --defined-only "$program")
for s in "$@"; do
  if printf '%s\n' "$symbols" | grep -q " $s\$"; then
    echo "linked in although unused: $s"
    exit 1
  fi
done
echo "none of: $*"
