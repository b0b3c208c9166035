#!/bin/sh
# Errors a newcomer meets first name their likely cause and the next step, on
# standard error; standard output keeps the tools' own lines.
# usage: hints.sh HDRGEN DAVOD WORK_DIR
set -eu
hdrgen=$1 davod=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
cd "$work"
fail=0
expect() {  # name stream-text expected-substring
  case "$2" in
    *"$3"*) ;;
    *) echo "$1: expected [$3] in: $2"; fail=1 ;;
  esac
}

"$hdrgen" short >out 2>err || true
expect "short signature, stdout" "$(cat out)" "Error, signature string too short"
expect "short signature, hint" "$(cat err)" "hdrgen: a signature holds 8 to 40 printable characters; this one has 5"

# A file with no signature array: davod's line, then the causes.
printf 'no array in here, only text\n' >plain.bin
"$davod" plain.bin >out 2>err && { echo "davod branded a file with no array"; fail=1; }
expect "not found, stdout" "$(cat out)" "Signature string ("
expect "not found, hint" "$(cat err)" "davod: PLAIN.BIN holds no signature array with this signature: it is branded already"
exit "$fail"
