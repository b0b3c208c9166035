#!/usr/bin/env bash
# Builds the Debian packages (debian/) twice, in two folders, from the same
# sources and SOURCE_DATE_EPOCH, and checks that the .deb files are byte for
# byte the same; runs lintian on them; installs them with apt-get, builds and
# runs the CMake and pkg-config consumers against /usr, checks the installed
# tools with blkcheck, builds, installs and checks a small Debian package that
# uses the morvex sequence (tests/deb_consumer) and removes the packages
# again.  Works in build-deb/.
#   scripts/test-deb.sh
# The first build runs the tests (dh_auto_test), the second does not
# (DEB_BUILD_OPTIONS=nocheck), which must not change the packages either.
# Removing the packages at the end also removes a morvex that was installed
# before.
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
bash scripts/deps.sh build-essential debhelper lintian pkgconf
work=$src/build-deb
rm -rf "$work"
mkdir -p "$work"
step_start=$SECONDS
step() {  # prints the time of the step before, then names the next one
  echo "test-deb: $((SECONDS - step_start)) s"
  step_start=$SECONDS
  echo "test-deb: $*"
}

# The sources as they stand (uncommitted changes included), without build
# folders or other ignored files; dpkg-buildpackage puts the packages beside
# the source folder.
copy_sources() {
  mkdir -p "$1"
  git ls-files -z --cached --others --exclude-standard |
    tar --null -T - --ignore-failed-read -cf - | tar -xf - -C "$1"
}
build() {  # folder, then extra DEB_BUILD_OPTIONS
  local dir=$1
  shift
  copy_sources "$dir/morvex"
  if ! (cd "$dir/morvex" &&
    DEB_BUILD_OPTIONS="$* ${DEB_BUILD_OPTIONS:-}" dpkg-buildpackage -us -uc -b -J"$(nproc)") \
    >"$dir/build.log" 2>&1; then
    tail -n 150 "$dir/build.log"
    echo "test-deb: the package build in $dir failed (log: $dir/build.log)"
    exit 1
  fi
}

# Two folders of different lengths: no path of the build may reach the packages.
step "building the packages, with the tests"
build "$work/one"
step "building them again, in another folder, without the tests"
build "$work/second-build" nocheck

step "comparing the two builds"
(cd "$work/one" && ls ./*.deb) >"$work/debs"
(cd "$work/second-build" && ls ./*.deb) | cmp -s - "$work/debs" ||
  { echo "test-deb: the two builds made different packages"; exit 1; }
same=1
while read -r deb; do
  if cmp -s "$work/one/$deb" "$work/second-build/$deb"; then
    echo "identical: $deb ($(sha256sum <"$work/one/$deb" | cut -c1-16))"
    continue
  fi
  same=0
  echo "test-deb: $deb differs between the two builds"
  for d in one second-build; do
    mkdir -p "$work/diff-$d/$deb"
    dpkg-deb -R "$work/$d/$deb" "$work/diff-$d/$deb"
    dpkg-deb -c "$work/$d/$deb" >"$work/diff-$d/$deb.list"
  done
  diff "$work/diff-one/$deb.list" "$work/diff-second-build/$deb.list" || true
  diff -r "$work/diff-one/$deb" "$work/diff-second-build/$deb" || true
done <"$work/debs"
[ "$same" = 1 ] || exit 1

step "lintian"
changes=$(ls "$work"/one/*.changes)
lintian --fail-on error,warning --display-info --info "$changes"
echo "test-deb: lintian: no error, no warning"

step "installing the packages"
# The packages come off the machine again however the checks end.
remove() {
  apt-get -o DPkg::Lock::Timeout=600 purge -y -qq protected-hello morvex libmorvex-dev \
    >/dev/null 2>&1 || true
}
trap remove EXIT
export DEBIAN_FRONTEND=noninteractive
(cd "$work/one" && apt-get -o DPkg::Lock::Timeout=600 install -y -qq ./*.deb)

step "checking what is installed"
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
fail=0
for path in /usr/bin/hdrgen /usr/bin/davod /usr/bin/blkcheck /usr/include/morvex.h \
  "/usr/lib/$multiarch/libmorvex.a" "/usr/lib/$multiarch/cmake/Morvex/MorvexConfig.cmake" \
  "/usr/lib/$multiarch/pkgconfig/morvex.pc" /usr/share/man/man1/hdrgen.1.gz \
  /usr/share/man/man1/davod.1.gz /usr/share/man/man1/blkcheck.1.gz \
  /usr/share/man/man3/morvex.3.gz /usr/share/doc/morvex/copyright \
  /usr/share/doc/libmorvex-dev/copyright /usr/bin/dh_morvex \
  /usr/share/perl5/Debian/Debhelper/Sequence/morvex.pm /usr/share/man/man1/dh_morvex.1.gz; do
  [ -e "$path" ] || { echo "missing: $path"; fail=1; }
done
# The tools are stripped (into morvex-dbgsym), yet each passes blkcheck and
# its own check at start.
[ -e "$work/one/morvex-dbgsym_$(dpkg-parsechangelog -SVersion)_$(dpkg-architecture -qDEB_HOST_ARCH).deb" ] ||
  { echo "missing: morvex-dbgsym"; fail=1; }
scratch=$(mktemp -d "$work/tools.XXXXXX")
for tool in hdrgen:crc32 davod:chksum32 blkcheck:crc32; do
  exe=/usr/bin/${tool%:*}
  if readelf -S "$exe" | grep -q '\.symtab'; then
    echo "$exe is not stripped"
    fail=1
  fi
  verdict=$(/usr/bin/blkcheck "$exe" "/c=${tool#*:}") || fail=1
  echo "$verdict"
  case $verdict in *Warning*) fail=1 ;; esac
done
out=$(cd "$scratch" && hdrgen "Brown Fox jumps" /c=crc32 /o=sig.h) ||
  { echo "hdrgen: $out"; fail=1; }
case $out in *Warning*) echo "hdrgen: $out"; fail=1 ;; esac
out=$(davod 2>&1) || true
case $out in *Warning*) echo "davod: $out"; fail=1 ;; esac
[ "$fail" = 0 ] || exit 1

step "the CMake consumer against /usr"
sh tests/consumer/run_consumer.sh tests/consumer "$work/consumer-cmake" /usr/bin/blkcheck
grep -qx "Morvex_DIR:PATH=/usr/lib/$multiarch/cmake/Morvex" "$work/consumer-cmake/CMakeCache.txt" ||
  { echo "test-deb: the consumer did not use the installed package"; grep Morvex_DIR "$work/consumer-cmake/CMakeCache.txt"; exit 1; }
sh tests/consumer/run_cxx.sh tests/consumer/cxx "$work/consumer-cxx"

step "the pkg-config consumer against /usr"
[ "$(pkg-config --variable=davod morvex)" = /usr/bin/davod ] ||
  { echo "test-deb: pkg-config names $(pkg-config --variable=davod morvex)"; exit 1; }
mkdir -p "$work/make"
cp examples/make/Makefile examples/make/*.c "$work/make/"
env -u PKG_CONFIG_PATH make -C "$work/make"
out=$("$work/make/app")
[ "$out" = "app: check passed" ] || { echo "test-deb: make consumer: $out"; exit 1; }
echo "$out"
# The program with the start-up guard: silent and running when unchanged,
# stopped before main with exit code 3 when changed.
"$work/make/guarded" || { echo "test-deb: the guarded program failed its check"; exit 1; }
cp "$work/make/guarded" "$work/make/guarded-changed"
printf 'x' >>"$work/make/guarded-changed"
rc=0
"$work/make/guarded-changed" >/dev/null 2>&1 || rc=$?
[ "$rc" = 3 ] || { echo "test-deb: a changed guarded program ended with $rc, not 3"; exit 1; }

step "a Debian package that uses dh-sequence-morvex"
# Its program and library are changed after branding by the install's run
# path rewrite, dh_dwz and dh_strip; dh_morvex must brand them again.
hello=$work/hello/protected-hello
mkdir -p "$hello"
cp -r tests/deb_consumer/. "$hello"
if ! (cd "$hello" && dpkg-buildpackage -us -uc -b) >"$work/hello/build.log" 2>&1; then
  tail -n 60 "$work/hello/build.log"
  echo "test-deb: the package that uses the morvex sequence failed to build"
  exit 1
fi
grep -E ': rebranded \(' "$work/hello/build.log"
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
[ -e "$work/hello/protected-hello-dbgsym_1.0_${arch}.deb" ] ||
  { echo "test-deb: no protected-hello-dbgsym package"; ls "$work/hello"; exit 1; }
(cd "$work/hello" && apt-get -o DPkg::Lock::Timeout=600 install -y -qq "./protected-hello_1.0_${arch}.deb")
lib=/usr/lib/$multiarch/libgreeting.so.1.0.0
for f in /usr/bin/protected-hello "$lib"; do
  if readelf -S "$f" | grep -q '\.symtab'; then
    echo "test-deb: $f is not stripped"
    exit 1
  fi
done
# Silent apart from its greeting: the guards of the program and the library
# passed.
out=$(protected-hello 2>&1)
[ "$out" = "hello from a protected library" ] || { echo "test-deb: protected-hello: $out"; exit 1; }
blkcheck --recursive /usr/bin/protected-hello "$lib"
cp /usr/bin/protected-hello "$work/hello/changed"
printf 'x' >>"$work/hello/changed"
rc=0
"$work/hello/changed" >/dev/null 2>&1 || rc=$?
[ "$rc" = 3 ] || { echo "test-deb: a changed protected-hello ended with $rc, not 3"; exit 1; }

step "removing the packages"
remove
trap - EXIT
for path in /usr/bin/hdrgen /usr/bin/davod /usr/bin/blkcheck /usr/include/morvex.h \
  "/usr/lib/$multiarch/cmake/Morvex" /usr/bin/dh_morvex /usr/bin/protected-hello; do
  [ ! -e "$path" ] || { echo "test-deb: $path is left after the removal"; exit 1; }
done
step "done"
