#!/usr/bin/env bash
# Runs clang-tidy (checks in .clang-tidy) over the project's sources with the
# compile commands of build/; fails on any finding.
#   scripts/tidy.sh [FILE_REGEX]   (default: every source of the project)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh clang-tidy
source scripts/lib/build_dir.sh
configure_build build
# Generated sources and headers must exist before they are analysed.
cmake --build build -j 2 >/dev/null
root=$(pwd)
regex=${1:-"^$root/(lib|gen|host|common|guard|hdrgen|davod|blkcheck|fuzz|tests|examples)/"}
run-clang-tidy -p build -j 2 -quiet "$regex" >build/tidy.log 2>&1 || {
  sed 's/\x1b\[[0-9;]*m//g' build/tidy.log | grep -E 'warning:|error:' | sort -u
  echo "clang-tidy: findings above (full log in build/tidy.log)"
  exit 1
}
echo "clang-tidy: no findings"
