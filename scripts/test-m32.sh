#!/usr/bin/env bash
# Builds everything for 32-bit x86 (gcc -m32) in build-m32/ and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh gcc-multilib g++-multilib googletest
cmake -S . -B build-m32 -DMORVEX_WERROR=ON -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-m32.cmake
cmake --build build-m32 -j "$(nproc)"
ctest --test-dir build-m32 --output-on-failure -j "$(nproc)"
