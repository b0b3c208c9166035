#!/bin/sh
# A guarded program installed execute-only (mode 0711) cannot read its own
# file; the guard's line says so and what a protected file needs.  Needs
# root, to start the program as another user (setpriv); skips otherwise.
#   unreadable.sh GUARDED_PROGRAM
set -eu
program=$1
[ "$(id -u)" = 0 ] && command -v setpriv >/dev/null ||
  { echo "needs root and setpriv to run a program as another user"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
cp "$program" "$work/app"
chmod 0711 "$work/app"
as_nobody() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }
rc=0
err=$(as_nobody "$work/app" 2>&1 >/dev/null) || rc=$?
expected="$work/app: self-check failed: Error opening file: it cannot be read by this user (a protected file must be readable by whoever runs it)"
[ "$rc" = 3 ] && [ "$err" = "$expected" ] || { echo "mode 0711: exit code $rc, said: $err"; exit 1; }
# Readable again, the same user's run is silent.
chmod 0755 "$work/app"
err=$(as_nobody "$work/app" 2>&1 >/dev/null) || { echo "mode 0755: $err"; exit 1; }
[ -z "$err" ] || { echo "mode 0755 said: $err"; exit 1; }
echo "execute-only: named as such; readable: silent"
