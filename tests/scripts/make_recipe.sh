#!/bin/sh
# Runs the Makefile recipe against an installed prefix through pkg-config:
# the program builds, passes its check, and a changed copy fails.
# usage: make_recipe.sh RECIPE_DIR PREFIX WORK_DIR CC "CFLAGS" "LDFLAGS"
set -eu
recipe=$1 prefix=$2 work=$3 cc=$4 cflags=$5 ldflags=$6
[ -x "$prefix/bin/davod" ] && [ -x "$prefix/bin/hdrgen" ] || { echo "tools not installed"; exit 77; }
command -v make >/dev/null && command -v pkg-config >/dev/null || { echo "make or pkg-config missing"; exit 77; }
pcdir=$(dirname "$(find "$prefix" -name morvex.pc | head -n 1)")
rm -rf "$work"
mkdir -p "$work"
cp "$recipe/Makefile" "$recipe/app.c" "$work/"
PKG_CONFIG_PATH="$pcdir" make -C "$work" CC="$cc" CFLAGS="$cflags" LDFLAGS="$ldflags"
out=$(timeout 120 "$work/app")
[ "$out" = "app: check passed" ] || { echo "got: $out"; exit 1; }
cp "$work/app" "$work/app.changed"
size=$(wc -c <"$work/app")
printf '\377' | dd of="$work/app.changed" bs=1 seek=$((size - 1)) conv=notrunc 2>/dev/null
cmp -s "$work/app" "$work/app.changed" &&
  printf '\376' | dd of="$work/app.changed" bs=1 seek=$((size - 1)) conv=notrunc 2>/dev/null
if out=$(timeout 120 "$work/app.changed"); then
  echo "changed copy passed: $out"
  exit 1
fi
echo "changed copy: $out"
