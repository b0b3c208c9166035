#!/usr/bin/env bash
# Protects the demo program step by step, as a user does with their own:
#   hdrgen writes the header, cc compiles and links against libmorvex.a,
#   davod brands the executable; then the program and a changed copy run.
# usage: run_demo.sh PREFIX WORK_DIR [CC]
#   PREFIX: where Morvex is installed (bin/, include/, lib/)
#   CFLAGS from the environment are passed to the C compiler.
set -euo pipefail
prefix=$1 work=$2 cc=${3:-cc}
src=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$work"
cd "$work"
rm -f demo demo-changed demo_sig.h

echo "== hdrgen: write the header with a 64-byte user area and crc32"
"$prefix/bin/hdrgen" "demo signature" /us=64 /c=crc32 /o=demo_sig.h

echo "== cc: compile behind morvex.h and link libmorvex.a"
# shellcheck disable=SC2086
"$cc" ${CFLAGS:-} -I"$prefix/include" -I. "$src/demo.c" "$src/demo_signature.c" \
  "$prefix/lib/libmorvex.a" -o demo

echo "== davod: brand with the same signature and function, and a user string"
"$prefix/bin/davod" demo "/s=demo signature" /c=crc32 "/us=licensed to ACME"

echo "== run the branded program"
./demo

echo "== run a copy with one byte changed"
cp demo demo-changed
size=$(wc -c <demo-changed)
last=$(tail -c 1 demo-changed | od -An -tu1 | tr -d ' ')
printf "\\$(printf '%03o' $((last ^ 1)))" |
  dd of=demo-changed bs=1 seek=$((size - 1)) conv=notrunc status=none
if ./demo-changed; then
  echo "the changed copy was not detected" >&2
  exit 1
fi
echo "== done: the branded program passes, the changed copy fails"
