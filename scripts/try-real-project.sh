#!/usr/bin/env bash
# Protects a real open-source CMake project the way a new user would, and
# runs its own test suite: TinyXML-2 (Debian's source package tinyxml2), a
# shared library and its test program, each protected by one appended
# morvex_protect(... GUARD) line against an installed Morvex.  Then a copy of
# the library with one changed byte must stop the test program at start.
#   scripts/try-real-project.sh [WORK_DIR]   (default build-real-project/)
# Fetches the source with apt-get source, through a source list of its own:
# the machine's apt set-up is left as it is.  Not part of the test suite (it
# needs the package archive).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
work=$(realpath -m "${1:-build-real-project}")
rm -rf "$work"
mkdir -p "$work/apt/lists/partial" "$work/src"

# Morvex, built and installed into a prefix of the run's own.
cmake -S . -B "$work/morvex-build" -DMORVEX_BUILD_TESTS=OFF -DMORVEX_BUILD_BENCH=OFF >/dev/null
cmake --build "$work/morvex-build" -j "$(nproc)" >/dev/null
cmake --install "$work/morvex-build" --prefix "$work/morvex" >/dev/null

# The project's source, as Debian ships it.
echo "deb-src http://deb.debian.org/debian bookworm main" >"$work/apt/sources.list"
apt_opts=(-o "Dir::Etc::SourceList=$work/apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
          -o "Dir::State::Lists=$work/apt/lists")
apt-get "${apt_opts[@]}" update -qq
(cd "$work/src" && apt-get "${apt_opts[@]}" source --download-only -qq tinyxml2)
tar -C "$work/src" -xf "$work"/src/tinyxml2_*.orig.tar.*
project=$(find "$work/src" -mindepth 1 -maxdepth 1 -type d -name 'tinyxml2*')

# The only change: three lines at the end of its CMakeLists.txt.
cat >>"$project/CMakeLists.txt" <<'CMAKE'
find_package(Morvex 2 REQUIRED)
morvex_protect(tinyxml2 CHECK crc32 GUARD)
morvex_protect(xmltest GUARD)
CMAKE

cmake -S "$project" -B "$work/build" -DBUILD_SHARED_LIBS=ON -Dtinyxml2_BUILD_TESTING=ON \
      -DCMAKE_PREFIX_PATH="$work/morvex" >/dev/null
cmake --build "$work/build" -j "$(nproc)"
ctest --test-dir "$work/build" --output-on-failure

# A changed byte in the library stops the test program as it loads it; the
# line names the library.
library=$(find "$work/build" -maxdepth 1 -type f -name 'libtinyxml2.so.*' | head -n 1)
cp "$library" "$work/library.branded"
size=$(stat -c %s "$library")
printf 'X' | dd of="$library" bs=1 seek=$((size / 2)) conv=notrunc 2>/dev/null
rc=0
out=$(cd "$project" && "$work/build/xmltest" 2>&1) || rc=$?
cp "$work/library.branded" "$library"
echo "xmltest with the changed library: exit code $rc: $out"
# The loader names the library by the link it followed (its SONAME).
case $out in
  "$work/build/libtinyxml2.so."*": self-check failed: Check Value error") named=1 ;;
  *) named=0 ;;
esac
if [ "$rc" != 3 ] || [ "$named" != 1 ]; then
  echo "real project: the changed library was not stopped"
  exit 1
fi
echo "real project: passed"
