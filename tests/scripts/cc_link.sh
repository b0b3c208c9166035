#!/bin/sh
# Compiles a C program with the C compiler alone against the static library,
# links it, runs it (through the emulator of a cross build, when one is given)
# and compares the first line of its output.
# usage: cc_link.sh CC "CFLAGS" "LDFLAGS" "EMULATOR" EXE_SUFFIX INCLUDE_DIR LIBRARY SOURCE
#                   WORK_DIR EXPECTED_FIRST_LINE
set -eu
cc=$1 cflags=$2 ldflags=$3 emulator=$4 suffix=$5 inc=$6 lib=$7 src=$8 work=$9
shift 9
expected=$1
mkdir -p "$work"
program="$work/c_program$suffix"
# shellcheck disable=SC2086
$cc $cflags -std=c99 -Wall -Wextra -pedantic -Werror -I"$inc" "$src" "$lib" $ldflags -o "$program"
# A Windows program ends its lines with a carriage return too.
# shellcheck disable=SC2086
first=$($emulator "$program" | head -n 1 | tr -d '\r')
if [ "$first" != "$expected" ]; then
  echo "expected: $expected"
  echo "got:      $first"
  exit 1
fi
echo "linked with $cc alone and ran: $first"
