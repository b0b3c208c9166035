#!/bin/sh
# Builds the Debian package and checks its contents; the tools in it pass
# their own checks.
# usage: deb_contents.sh BUILD_DIR OUT_DIR PATH...
set -eu
build=$1 out=$2
shift 2
command -v dpkg-deb >/dev/null || { echo "dpkg-deb missing"; exit 77; }
rm -rf "$out"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >/dev/null
deb=$(ls "$out"/*.deb)
dpkg-deb -c "$deb" | awk '{print $6}' >"$out/contents"
cat "$out/contents"
fail=0
for path in "$@"; do
  grep -qx "./usr/$path" "$out/contents" || { echo "missing: $path"; fail=1; }
done
# The packaged tools are the branded ones: each passes its own check.
# (Until the tools are part of the build, blkcheck is not branded.)
[ "${TOOLS_BUILT:-0}" = 1 ] || exit $fail
dpkg-deb -x "$deb" "$out/root"
for tool in hdrgen davod blkcheck; do
  exe="$out/root/usr/bin/$tool"
  [ -x "$exe" ] || continue
  verdict=$("$out/root/usr/bin/blkcheck" "$exe") || { echo "$tool: $verdict"; fail=1; }
  echo "$verdict"
done
exit $fail
