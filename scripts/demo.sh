#!/usr/bin/env bash
# The main job: builds the library and both tools, installs them into
# build/demo-prefix, then protects the example program step by step
# (hdrgen, cc, davod), runs it, and runs a changed copy of it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build
cmake --build build -j "$(nproc)"
cmake --install build --prefix build/demo-prefix >/dev/null
bash examples/run_demo.sh "$PWD/build/demo-prefix" "$PWD/build/demo-work"
