#!/bin/bash
# The README's quick start, as written: the files it shows are written into
# an empty folder and its commands run there, with the Morvex prefix that the
# README calls ~/morvex replaced by the tests' install.  The program and its
# installed copy must run, and the changed copy must stop with the guard's
# line and exit code 3.
# usage: readme_quickstart.sh README PREFIX WORK_DIR
set -eu
readme=$1 prefix=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
# Each "<!-- quick-start file=NAME -->" or "<!-- quick-start run -->" marks
# the fenced block that follows it.
awk -v dir="$work" '
  /^<!-- quick-start file=/ { sub(/^<!-- quick-start file=/, ""); sub(/ -->$/, ""); target = dir "/" $0; next }
  /^<!-- quick-start run -->/ { target = dir "/quickstart.sh"; next }
  target != "" && /^```/ { if (inside) { inside = 0; target = "" } else { inside = 1; printf "" > target } ; next }
  inside { print >> target }
' "$readme"
for f in CMakeLists.txt main.c quickstart.sh; do
  [ -s "$work/$f" ] || { echo "the README shows no $f for the quick start"; exit 1; }
done
sed -i "s|~/morvex|$prefix|g" "$work/quickstart.sh"
cd "$work"
out=$(bash quickstart.sh 2>&1) || true
printf '%s\n' "$out" >quickstart.log
fail=0
expect() {
  printf '%s\n' "$out" | grep -qxF -- "$1" || { echo "missing: $1"; fail=1; }
}
[ "$(printf '%s\n' "$out" | grep -cxF 'hello, unchanged world')" = 2 ] ||
  { echo "the built and the installed program did not both run"; fail=1; }
expect "$work/changed: self-check failed: Check Value error"
expect "exit code 3"
((fail == 0)) || { echo "---- the quick start's output ----"; printf '%s\n' "$out"; }
exit "$fail"
