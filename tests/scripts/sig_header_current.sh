#!/bin/sh
# A committed signature array header is what hdrgen writes today, but for the
# date line.
# usage: sig_header_current.sh HDRGEN HEADER WORK_DIR HDRGEN_ARGS...
set -eu
hdrgen=$1 header=$2 work=$3
shift 3
rm -rf "$work"
mkdir -p "$work"
(cd "$work" && "$hdrgen" "$@" /o=fresh.h >/dev/null)
sed 2d "$header" >"$work/committed"
sed 2d "$work/fresh.h" >"$work/fresh"
cmp "$work/committed" "$work/fresh" || { diff "$work/committed" "$work/fresh"; exit 1; }
echo "$header matches hdrgen $*"
