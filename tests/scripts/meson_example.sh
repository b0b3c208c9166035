#!/bin/sh
# Builds examples/meson against an installed prefix through pkg-config and
# installs it with `meson install --strip` under a DESTDIR: the installed
# program runs and passes blkcheck, a changed copy stops before its main
# with the guard's line and exit code 3.  Skips (77) where meson is not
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
  meson setup "$work/build" "$example"
meson compile -C "$work/build"
meson install -C "$work/build" --destdir "$work/stage" --strip
app=$(find "$work/stage" -type f -name app)
[ -n "$app" ] || { echo "meson install installed no app"; exit 1; }
out=$(timeout 120 "$app" 2>&1)
[ "$out" = "app: main ran" ] || { echo "got: $out"; exit 1; }
"$prefix/bin/blkcheck" "$app"
changed_copy "$app" "$work/changed"
rc=0
out=$(timeout 120 "$work/changed" 2>&1) || rc=$?
[ "$rc" = 3 ] && [ "$out" = "$work/changed: self-check failed: Check Value error" ] ||
  { echo "changed copy: exit code $rc, output: $out"; exit 1; }
echo "changed copy: $out"
