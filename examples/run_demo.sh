#!/usr/bin/env bash
# Protects the demo program step by step, as a user does with their own:
#   hdrgen writes the header, cc compiles and links against libmorvex.a,
#   davod brands the executable; then the program and a changed copy run.
# usage: run_demo.sh PREFIX WORK_DIR [CC]
#   PREFIX: where Morvex is installed (bin/, include/, and lib/ or a
#   multiarch folder such as lib/x86_64-linux-gnu/)
#   CFLAGS and LDFLAGS from the environment are passed to the C compiler.
#   For programs built for another host, EMULATOR runs them (e.g. wine) and
#   EXE is the host's executable suffix (e.g. .exe).
set -euo pipefail
prefix=$1 work=$2 cc=${3:-cc}
src=$(cd "$(dirname "$0")" && pwd)
run=${EMULATOR:-} exe=${EXE:-}
mkdir -p "$work"
cd "$work"
rm -f "demo$exe" "demo-changed$exe" demo_sig.h

echo "== hdrgen: write the header with a 64-byte user area and crc32"
$run "$prefix/bin/hdrgen$exe" "demo signature" /us=64 /c=crc32 /o=demo_sig.h

echo "== cc: compile behind morvex.h and link libmorvex.a"
library=$(find "$prefix/lib" -name libmorvex.a | head -n 1)
[ -n "$library" ] || { echo "no libmorvex.a under $prefix/lib"; exit 1; }
# shellcheck disable=SC2086
"$cc" ${CFLAGS:-} -I"$prefix/include" -I. "$src/demo.c" "$src/demo_signature.c" \
  "$library" ${LDFLAGS:-} -o "demo$exe"

echo "== davod: brand with the same signature and function, and a user string"
$run "$prefix/bin/davod$exe" demo "/s=demo signature" /c=crc32 "/us=licensed to ACME"

echo "== run the branded program"
$run "./demo$exe"

echo "== run a copy with one byte changed"
changed="demo-changed$exe"
cp "demo$exe" "$changed"
size=$(wc -c <"$changed")
last=$(tail -c 1 "$changed" | od -An -tu1 | tr -d ' ')
printf "\\$(printf '%03o' $((last ^ 1)))" |
  dd of="$changed" bs=1 seek=$((size - 1)) conv=notrunc status=none
if $run "./$changed"; then
  echo "the changed copy was not detected" >&2
  exit 1
fi
echo "== done: the branded program passes, the changed copy fails"
