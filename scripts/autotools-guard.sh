#!/usr/bin/env bash
# The start-up guard in an autotools project, protected with no source
# change the way autotools users add libraries:
#   ./configure LIBS="sig.o <guard object> -lmorvex"
# Every program that configure links to try the compiler then carries the
# guard, unbranded; it must run, or configure stops.  A tiny autoconf and
# automake project is generated, configured, built, its program branded, and
# its own tests run (make check); then a changed copy of the program must
# stop with exit code 3.  Uses the library, the guard and the tools of a
# build (default build/), installed into a prefix of the run's own.  About
# half a minute.
#   scripts/autotools-guard.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh autoconf automake make
build=$(realpath -m "${1:-build}")
source scripts/lib/build_dir.sh
install_scratch "$build"
libdir=$(dirname "$(find "$prefix" -name libmorvex.a | head -n1)")
guard=$(find "$prefix" -name morvex_guard.o | head -n1)

project=$work/project
mkdir -p "$project"
cd "$project"
cat >configure.ac <<'AC'
AC_INIT([guarded], [1.0])
AM_INIT_AUTOMAKE([foreign])
AC_PROG_CC
AC_CHECK_HEADERS([stdlib.h string.h])
AC_CHECK_FUNCS([strdup])
AC_RUN_IFELSE([AC_LANG_PROGRAM([], [[return 0;]])], [], [AC_MSG_ERROR([cannot run a test program])])
AC_CONFIG_FILES([Makefile])
AC_OUTPUT
AC
cat >Makefile.am <<'AM'
bin_PROGRAMS = guarded
guarded_SOURCES = guarded.c
TESTS = check_guarded.sh
AM
cat >guarded.c <<'C'
#include <stdio.h>
int main(void) {
    puts("guarded ran");
    return 0;
}
C
cat >check_guarded.sh <<'SH'
#!/bin/sh
out=$(./guarded 2>&1) || exit 1
test "$out" = "guarded ran"
SH
chmod +x check_guarded.sh

# The signature array, an object of its own, as a user makes it.
"$prefix/bin/hdrgen" "autotools guarded program" /c=crc32 /o=sig.h >/dev/null
printf '#include "morvex.h"\n#include "sig.h"\n' >sig.c
cc -I"$prefix/include" -c sig.c -o "$work/sig.o"

autoreconf -i >/dev/null 2>&1
./configure -q CPPFLAGS="-I$prefix/include" LDFLAGS="-L$libdir" \
  LIBS="$work/sig.o $guard -lmorvex"
make -s >/dev/null
grep -q "not branded yet, running unchecked" config.log || {
  echo "autotools-guard: configure ran no guarded test program" >&2
  exit 1
}
"$prefix/bin/davod" guarded "/s=autotools guarded program" /c=crc32 >/dev/null
make -s check >/dev/null || {
  cat test-suite.log >&2
  exit 1
}

# A changed copy stops at start.
cp guarded changed
python3 - changed <<'PY'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
at = data.find(b"guarded ran")
data[at] ^= 0x20
open(sys.argv[1], "wb").write(data)
PY
rc=0
err=$(./changed 2>&1 >/dev/null) || rc=$?
if [ "$rc" -ne 3 ] || [ "$err" != "$project/changed: self-check failed: Check Value error" ]; then
  echo "autotools-guard: a changed program: exit code $rc, '$err'" >&2
  exit 1
fi
echo "autotools-guard: configured, built, branded, its tests passed; a changed copy stopped"
