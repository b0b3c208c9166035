#!/usr/bin/env bash
# Plants one fault, runs the tests against it and takes it out again: a test
# suite worth having fails.
#   scripts/plant_fault.sh FILE SED_EXPRESSION [CTEST_REGEX]
# e.g. scripts/plant_fault.sh davod/branding.cpp 's/status > 0/status > 1/'
# The expression must change FILE; the file is restored whatever happens.
# Builds in build/ (configured as scripts/test.sh does); CTEST_REGEX limits
# the run to the tests named (default: all).  Exit code 0 when the suite
# caught the fault, 1 when every test still passed, 2 on a usage error.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/build_dir.sh
if (($# < 2)); then
  sed -n '2,9p' "$0"
  exit 2
fi
file=$1
expr=$2
regex=${3:-}
saved=$(mktemp)
cp "$file" "$saved"
restore() { cp "$saved" "$file" && rm -f "$saved"; }
trap restore EXIT
sed -i -e "$expr" "$file"
if cmp -s "$file" "$saved"; then
  echo "plant_fault: '$expr' changes nothing in $file"
  exit 2
fi
diff -u "$saved" "$file" | sed -n '3,$p' || true
configure_build build
if ! cmake --build build -j 2 >/dev/null 2>&1; then
  echo "plant_fault: CAUGHT (the build fails)"
  exit 0
fi
args=(--test-dir build -j 2)
[ -n "$regex" ] && args+=(-R "$regex")
if ctest "${args[@]}" >build/plant_fault.log 2>&1; then
  echo "plant_fault: NOT CAUGHT, every test passed (log build/plant_fault.log)"
  exit 1
fi
echo "plant_fault: CAUGHT by:"
sed -nE 's/^[[:space:]]*[0-9]+ - /  /p' build/plant_fault.log
