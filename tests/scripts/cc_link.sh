#!/bin/sh
# Compiles a C program with the C compiler alone against the static library,
# links it, runs it and compares the first line of its output.
# usage: cc_link.sh CC "CFLAGS" INCLUDE_DIR LIBRARY SOURCE WORK_DIR EXPECTED_FIRST_LINE
set -eu
cc=$1 cflags=$2 inc=$3 lib=$4 src=$5 work=$6 expected=$7
mkdir -p "$work"
# shellcheck disable=SC2086
$cc $cflags -std=c99 -Wall -Wextra -pedantic -Werror -I"$inc" "$src" "$lib" -o "$work/c_program"
first=$("$work/c_program" | head -n 1)
if [ "$first" != "$expected" ]; then
  echo "expected: $expected"
  echo "got:      $first"
  exit 1
fi
echo "linked with $cc alone and ran: $first"
