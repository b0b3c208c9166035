#!/usr/bin/env bash
# Builds everything for big-endian s390x Linux in build-s390x/ and runs every
# test under qemu-user.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh gcc-s390x-linux-gnu g++-s390x-linux-gnu qemu-user googletest
cmake -S . -B build-s390x -DMORVEX_WERROR=ON -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-s390x.cmake
cmake --build build-s390x -j "$(nproc)"
ctest --test-dir build-s390x --output-on-failure -j "$(nproc)"
