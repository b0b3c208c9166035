#!/bin/sh
# Builds examples/meson (a guarded program and the guarded shared library it
# links) against an installed prefix through pkg-config and installs it
# twice under a DESTDIR, with and without --strip; the install's finishing
# step brands both files: the installed program runs silently, both files
# pass blkcheck, a changed copy of the program stops before its main with
# the guard's line and exit code 3.  Skips (77) where meson is not
# installed.
# usage: meson_example.sh EXAMPLE_DIR PREFIX WORK_DIR CC "CFLAGS" "LDFLAGS"
set -eu
. "$(dirname "$0")/changed_copy.sh"
example=$1 prefix=$2 work=$3 cc=$4 cflags=$5 ldflags=$6
command -v meson >/dev/null && command -v pkg-config >/dev/null ||
  { echo "meson or pkg-config missing"; exit 77; }
[ -x "$prefix/bin/davod" ] || { echo "tools not installed"; exit 77; }
pcdir=$(dirname "$(find "$prefix" -name morvex.pc | head -n 1)")
rm -rf "$work"
mkdir -p "$work"
PKG_CONFIG_PATH="$pcdir" CC="$cc" CFLAGS="$cflags" LDFLAGS="$ldflags" \
  meson setup "$work/build" "$example" --prefix /opt/app
meson compile -C "$work/build"
for how in plain strip; do
  stage=$work/stage-$how
  if [ $how = strip ]; then
    meson install -C "$work/build" --destdir "$stage" --strip
  else
    meson install -C "$work/build" --destdir "$stage"
  fi
  app=$stage/opt/app/bin/app
  lib=$(find "$stage" -name libgreet.so)
  [ -f "$app" ] && [ -n "$lib" ] || { echo "meson install installed no app or library"; exit 1; }
  out=$(LD_LIBRARY_PATH=$(dirname "$lib") timeout 120 "$app" 2>&1)
  [ "$out" = "app: main ran, hello from a protected library" ] || { echo "got: $out"; exit 1; }
  "$prefix/bin/blkcheck" --recursive "$stage"
done
if readelf -S "$work/stage-strip/opt/app/bin/app" | grep -q '\.symtab'; then
  echo "meson install --strip left the program unstripped"
  exit 1
fi
changed_copy "$app" "$work/changed"
rc=0
out=$(LD_LIBRARY_PATH=$(dirname "$lib") timeout 120 "$work/changed" 2>&1) || rc=$?
[ "$rc" = 3 ] && [ "$out" = "$work/changed: self-check failed: Check Value error" ] ||
  { echo "changed copy: exit code $rc, output: $out"; exit 1; }
echo "changed copy: $out"
