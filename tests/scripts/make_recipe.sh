#!/bin/sh
# Runs the Makefile recipe against an installed prefix through pkg-config:
# the programs build and pass their checks, and changed copies fail (the
# guarded one before its main, with the guard's line and exit code 3); a
# stripped copy is branded again from its mark and passes.
# usage: make_recipe.sh RECIPE_DIR PREFIX WORK_DIR CC "CFLAGS" "LDFLAGS"
set -eu
. "$(dirname "$0")/changed_copy.sh"
recipe=$1 prefix=$2 work=$3 cc=$4 cflags=$5 ldflags=$6
[ -x "$prefix/bin/davod" ] && [ -x "$prefix/bin/hdrgen" ] || { echo "tools not installed"; exit 77; }
command -v make >/dev/null && command -v pkg-config >/dev/null || { echo "make or pkg-config missing"; exit 77; }
pcdir=$(dirname "$(find "$prefix" -name morvex.pc | head -n 1)")
rm -rf "$work"
mkdir -p "$work"
cp "$recipe/Makefile" "$recipe/app.c" "$recipe/guarded.c" "$recipe/signature.c" "$work/"
# Where pkg-config cannot find morvex, make stops at once with one line that
# says what to do, and runs nothing.
rc=0
out=$(PKG_CONFIG_PATH=/nonexistent PKG_CONFIG_LIBDIR=/nonexistent make -C "$work" 2>&1) || rc=$?
case "$out" in
  *"does not find morvex: install libmorvex-dev, or point PKG_CONFIG_PATH"*) ;;
  *) echo "without morvex.pc, make said: $out"; exit 1 ;;
esac
[ "$rc" != 0 ] && [ ! -e "$work/morvex_sig.h" ] || { echo "make went on without morvex.pc"; exit 1; }
PKG_CONFIG_PATH="$pcdir" make -C "$work" CC="$cc" CFLAGS="$cflags" LDFLAGS="$ldflags"

change_last_byte() { changed_copy "$1" "$1.changed"; }

out=$(timeout 120 "$work/app")
[ "$out" = "app: check passed" ] || { echo "got: $out"; exit 1; }
change_last_byte "$work/app"
if out=$(timeout 120 "$work/app.changed"); then
  echo "changed copy passed: $out"
  exit 1
fi
echo "changed copy: $out"

out=$(timeout 120 "$work/guarded" 2>&1)
[ "$out" = "guarded: main ran" ] || { echo "guarded got: $out"; exit 1; }
change_last_byte "$work/guarded"
rc=0
out=$(timeout 120 "$work/guarded.changed" 2>&1) || rc=$?
[ "$rc" = 3 ] && [ "$out" = "$work/guarded.changed: self-check failed: Check Value error" ] ||
  { echo "changed guarded copy: exit code $rc, output: $out"; exit 1; }
echo "changed guarded copy: $out"

# Stripped after branding, then branded again from its own mark (no /c=):
# it passes its check once more.
if command -v strip >/dev/null; then
  cp "$work/app" "$work/app.stripped"
  strip "$work/app.stripped"
  out=$("$prefix/bin/davod" --rebrand "$work/app.stripped")
  [ "$out" = "$work/app.stripped: rebranded (crc32)" ] || { echo "rebrand got: $out"; exit 1; }
  out=$(timeout 120 "$work/app.stripped")
  [ "$out" = "app: check passed" ] || { echo "rebranded copy got: $out"; exit 1; }
  echo "stripped and rebranded copy: $out"
fi
