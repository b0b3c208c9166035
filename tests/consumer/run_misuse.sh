#!/bin/sh
# Each wrong use of morvex_protect stops the configure with its message.
# usage: run_misuse.sh SOURCE BUILD_DIR [cmake arguments...]
set -eu
src=$1 build=$2
shift 2
fail=0
while IFS='|' read -r misuse message; do
  rm -rf "$build"
  if out=$(cmake -S "$src" -B "$build" -DMISUSE="$misuse" "$@" 2>&1); then
    echo "$misuse: configured without error"; fail=1
  elif ! printf '%s' "$out" | tr '\n' ' ' | tr -s ' ' | grep -qF "$message"; then
    echo "$misuse: expected [$message], got:"; echo "$out"; fail=1
  else
    echo "$misuse: refused"
  fi
done <<'CASES'
check|CHECK must be crc32, chksum8 or chksum32, not 'md5'
short_signature|SIGNATURE must hold 8 to 40 printable characters
switch_signature|SIGNATURE must hold 8 to 40 printable characters
both_user_data|give USER_STRING or USER_FILE, not both
long_user_string|USER_STRING must hold 1 to 74 characters
switch_user_string|USER_STRING must not begin with uf=, c= or s=
small_user_size|the user data needs a USER_SIZE of at least 7
library|only an executable, shared library or module built by this project can be protected
warn_without_guard|WARN goes with GUARD
twice|the target is protected already
CASES
# The valid call configures.
rm -rf "$build"
cmake -S "$src" -B "$build" -DMISUSE=none "$@" >/dev/null
exit $fail
