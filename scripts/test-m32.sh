#!/usr/bin/env bash
# Builds everything for 32-bit x86 (gcc -m32) in build-m32/ and runs every test.
# Installs the compiler's 32-bit libraries (gcc-N-multilib), not Debian's
# gcc-multilib, which would remove every cross compiler (see
# cmake/toolchain-m32.cmake).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
v=$(gcc -dumpversion | cut -d. -f1)
bash scripts/deps.sh "gcc-$v-multilib" "g++-$v-multilib" googletest
cmake -S . -B build-m32 -DMORVEX_WERROR=ON -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-m32.cmake
cmake --build build-m32 -j "$(nproc)"
ctest --test-dir build-m32 --output-on-failure -j "$(nproc)"
