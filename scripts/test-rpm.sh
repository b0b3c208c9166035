#!/usr/bin/env bash
# Builds the RPM packages of Morvex (rpm/morvex.rpmbuild) with rpmbuild, as
# Debian's rpm package provides it (--nodeps: the build dependencies are
# Debian packages), and checks their payload: the tools are stripped by rpm's
# own post-install steps, finished by the macros, and pass their checks.
# Then builds a user's RPM of a CMake project (tests/deb_consumer: a GUARD
# program and the GUARD shared library it links) with the packaged macros
# read where rpm reads macros.d, unpacks it (rpm2cpio | cpio), runs the
# program, checks the payload with blkcheck --recursive and finds its files
# stripped.  Works in build-rpm/.  About two minutes.
#   scripts/test-rpm.sh
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
bash scripts/deps.sh rpm rpm2cpio cpio binutils
work=$src/build-rpm
rm -rf "$work"
mkdir -p "$work/top/SOURCES"
step_start=$SECONDS
step() {  # prints the time of the step before, then names the next one
  echo "test-rpm: $((SECONDS - step_start)) s"
  step_start=$SECONDS
  echo "test-rpm: $*"
}
version=$(sed -n 's/^Version: *//p' rpm/morvex.rpmbuild)
fail() {
  echo "test-rpm: $*"
  exit 1
}
# rpmbuild quietly, its log shown on failure.  (A --macros after a --define
# loses the files it names: the arguments come first.)
rpmbuild_logged() {  # log, then rpmbuild's arguments
  local log=$1
  shift
  if ! rpmbuild "$@" --define "_topdir $work/top" >"$log" 2>&1; then
    tail -n 80 "$log"
    fail "rpmbuild failed (log: $log)"
  fi
}
unpack() {  # rpm, folder
  mkdir -p "$2"
  rpm2cpio "$1" | (cd "$2" && cpio -idm --quiet)
}
# rpm's brp-strip strips debug information (strip -g): the symbol table stays.
not_stripped() {
  readelf -S "$1" | grep -q '\.debug_'
}

step "building the Morvex packages"
# The sources as they stand (uncommitted changes included), without build
# folders or other ignored files.
mkdir -p "$work/morvex-$version"
git ls-files -z --cached --others --exclude-standard |
  tar --null -T - --ignore-failed-read -cf - | tar -xf - -C "$work/morvex-$version"
tar -C "$work" -czf "$work/top/SOURCES/morvex-$version.tar.gz" "morvex-$version"
cp rpm/macros.morvex.in "$work/top/SOURCES/"
rpmbuild_logged "$work/morvex.log" -bb --nodeps "$src/rpm/morvex.rpmbuild"
grep -E ': rebranded \(|^Summary: ' "$work/morvex.log"

step "checking their payload"
root=$work/root
for rpm in "$work"/top/RPMS/*/morvex-*.rpm; do
  echo "payload: $(basename "$rpm")"
  unpack "$rpm" "$root"
done
macros=$root/usr/lib/rpm/macros.d/macros.morvex
# Manual pages compressed or not, as the distribution's rpm does.
for path in usr/bin/hdrgen usr/bin/davod usr/bin/blkcheck usr/include/morvex.h \
  usr/share/man/man1/davod.1 usr/share/man/man3/morvex.3; do
  compgen -G "$root/$path*" >/dev/null || fail "missing: $path"
done
for path in libmorvex.a cmake/Morvex/MorvexConfig.cmake pkgconfig/morvex.pc morvex/morvex_guard.o; do
  [ -n "$(find "$root/usr" -path "*/$path")" ] || fail "missing: $path"
done
[ -e "$macros" ] || fail "missing: macros.morvex"
grep -q "^%__morvex_davod /usr/bin/davod$" "$macros" || fail "macros.morvex names another davod"
for tool in hdrgen davod blkcheck; do
  ! not_stripped "$root/usr/bin/$tool" || fail "$tool holds debug information"
done
"$root/usr/bin/blkcheck" --recursive "$root/usr/bin"
"$root/usr/bin/davod" --help >/dev/null 2>&1 || fail "the packaged davod does not run"

step "a user's package built with the macros"
# rpm reads macros.d before the platform's macros; the packaged file is put
# at that place of rpm's own macro path.  Its davod is the unpacked one.
path=$(rpm --showrc | sed -n 's/^Macro path: //p' | head -n 1)
path=${path/\/usr\/lib\/rpm\/macros.d\/macros.\*/\/usr\/lib\/rpm\/macros.d\/macros.*:$macros}
[[ $path == *"$macros"* ]] || fail "rpm's macro path has no macros.d: $path"
hello=$work/hello
mkdir -p "$hello"
cp -r tests/deb_consumer/CMakeLists.txt tests/deb_consumer/*.c tests/deb_consumer/*.h "$hello"
cat >"$work/protected-hello.rpmbuild" <<RECIPE
Name: protected-hello
Version: 1.0
Release: 1
Summary: A protected program and the protected library it links
License: MIT

%description
A program and its library, both with the start-up guard.

%build
cmake -S $hello -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_INSTALL_LIBDIR=lib -DMorvex_DIR=$(dirname "$(find "$root" -name MorvexConfig.cmake)")
cmake --build build

%install
DESTDIR=%{buildroot} cmake --install build

%files
/usr/bin/protected-hello
/usr/lib/libgreeting.so*
RECIPE
rpmbuild_logged "$work/hello.log" --macros "$path" --define "__morvex_davod $root/usr/bin/davod" \
  -bb --nodeps "$work/protected-hello.rpmbuild"
grep -E ': rebranded \(|^Summary: ' "$work/hello.log"
grep -q 'brp-strip' "$work/hello.log" || fail "rpm's strip step did not run"

step "checking the user's payload"
payload=$work/payload
unpack "$(ls "$work"/top/RPMS/*/protected-hello-1.0-1.*.rpm)" "$payload"
lib=$payload/usr/lib/libgreeting.so.1.0.0
for f in "$payload/usr/bin/protected-hello" "$lib"; do
  ! not_stripped "$f" || fail "$f holds debug information"
done
out=$(LD_LIBRARY_PATH=$payload/usr/lib "$payload/usr/bin/protected-hello" 2>&1) ||
  fail "protected-hello ended with $?: $out"
[ "$out" = "hello from a protected library" ] || fail "protected-hello: $out"
"$root/usr/bin/blkcheck" --recursive "$payload"
cp "$payload/usr/bin/protected-hello" "$work/changed"
printf 'x' >>"$work/changed"
rc=0
LD_LIBRARY_PATH=$payload/usr/lib "$work/changed" >/dev/null 2>&1 || rc=$?
[ "$rc" = 3 ] || fail "a changed protected-hello ended with $rc, not 3"
step "done"
