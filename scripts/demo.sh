#!/usr/bin/env bash
# The main job: builds everything and runs the example.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build
cmake --build build -j "$(nproc)"
echo "== check_file on the library archive (it carries no record):"
build/examples/check_file build/lib/libmorvex.a 300 crc32 || true
