#!/bin/sh
# Every path that ships is in the installed prefix.
# usage: install_contents.sh PREFIX PATH...
set -eu
prefix=$1
shift
fail=0
for path in "$@"; do
  [ -f "$prefix/$path" ] || { echo "missing: $path"; fail=1; }
done
exit $fail
