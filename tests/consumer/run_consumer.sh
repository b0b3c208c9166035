#!/bin/sh
# Builds the consumer project and checks its programs: each passes its own
# check and reads its user data; blkcheck agrees; a changed copy fails.
# usage: run_consumer.sh SOURCE BUILD_DIR BLKCHECK [cmake arguments...]
# BLKCHECK may hold {build}, replaced by BUILD_DIR.
set -eu
. "$(dirname "$0")/../scripts/changed_copy.sh"
src=$1 build=$2 blkcheck=$3
shift 3
blkcheck=$(printf '%s' "$blkcheck" | sed "s|{build}|$build|")
rm -rf "$build"
cmake -S "$src" -B "$build" "$@" >"$build.configure.log" 2>&1 || { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j 2 >"$build.build.log" 2>&1 || { cat "$build.build.log"; exit 1; }

fail=0
check() {  # target function expected-user-line
  prog="$build/$1"
  out=$(timeout 120 "$prog") || { echo "$1: exit code $? from the branded program: $out"; fail=1; return; }
  expected="status 0: No error"
  [ -n "$3" ] && expected="$expected
user data: $3"
  [ "$out" = "$expected" ] || { echo "$1: got [$out], expected [$expected]"; fail=1; }
  verdict=$("$blkcheck" "$prog" "/c=$2") || { echo "$1: blkcheck: $verdict"; fail=1; }
  # A copy with its last byte changed fails its check.  (The last byte lies
  # outside what the loader and a sanitizer runtime read, so the copy runs.)
  changed_copy "$prog" "$prog.changed"
  if out=$(timeout 120 "$prog.changed"); then
    echo "$1: changed copy passed its check"; fail=1
  fi
  [ "$(echo "$out" | head -n 1)" = "status -1: Check Value error" ] ||
    { echo "$1: changed copy: $out"; fail=1; }
  echo "$1 ($2): checked"
}
check plain_crc32 crc32 ""
check plain_chksum8 chksum8 ""
check plain_chksum32 chksum32 ""
check user_crc32 crc32 "licensed to ACME"
check user_chksum8 chksum8 "data from a file"
check user_chksum32 chksum32 "second user"
check quoted_chksum8 chksum8 'say "hi" & it'"'"'s $HOME \ `x` $<v> ]=]'
check stripped_crc32 crc32 ""
check late_strip crc32 ""
# The guarded program passes; a changed copy stops before its main with the
# guard's line on standard error and exit code 3.
prog="$build/guarded_crc32"
out=$(timeout 120 "$prog" 2>&1) || { echo "guarded_crc32: exit code $?: $out"; fail=1; }
[ "$out" = "status 0: No error" ] || { echo "guarded_crc32: got [$out]"; fail=1; }
changed_copy "$prog" "$prog.changed"
rc=0
out=$(timeout 120 "$prog.changed" 2>&1) || rc=$?
[ "$rc" = 3 ] && [ "$out" = "$(realpath "$prog.changed"): self-check failed: Check Value error" ] ||
  { echo "guarded_crc32: changed copy: exit code $rc: $out"; fail=1; }
echo "guarded_crc32 (crc32, guard): checked"
# STRIP really strips.
[ "$(wc -c <"$build/stripped_crc32")" -lt "$(wc -c <"$build/plain_crc32")" ] ||
  { echo "stripped_crc32 is not smaller than plain_crc32"; fail=1; }
exit $fail
