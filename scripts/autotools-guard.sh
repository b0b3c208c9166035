#!/usr/bin/env bash
# The start-up guard in a libtool project, protected with no source change
# the way autotools users add libraries:
#   ./configure LIBS="sig.o <guard object> -lmorvex"
# Every program that configure links to try the compiler then carries the
# guard, unbranded; it must run, or configure stops.  A tiny autoconf,
# automake and libtool project (a program and the shared library it links)
# is generated, configured, built and its own tests run (make check, on the
# build's unbranded files); then it is installed with
# `make install-strip DESTDIR=...` and finished with `davod --finish`: the
# installed program runs silently, the staged tree passes
# `blkcheck --recursive`, and a changed copy of the program stops with exit
# code 3.  Uses the library, the guard and the tools of a build (default
# build/), installed into a prefix of the run's own.  About half a minute.
#   scripts/autotools-guard.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
bash scripts/deps.sh autoconf automake libtool make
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
LT_INIT([disable-static])
AC_CHECK_HEADERS([stdlib.h string.h])
AC_CHECK_FUNCS([strdup])
AC_RUN_IFELSE([AC_LANG_PROGRAM([], [[return 0;]])], [], [AC_MSG_ERROR([cannot run a test program])])
AC_CONFIG_FILES([Makefile])
AC_OUTPUT
AC
cat >Makefile.am <<'AM'
lib_LTLIBRARIES = libgreet.la
libgreet_la_SOURCES = greet.c
bin_PROGRAMS = guarded
guarded_SOURCES = guarded.c
guarded_LDADD = libgreet.la
TESTS = check_guarded.sh
AM
cat >greet.c <<'C'
const char *greeting(void) { return "guarded ran"; }
C
cat >guarded.c <<'C'
#include <stdio.h>
const char *greeting(void);
int main(void) {
    puts(greeting());
    return 0;
}
C
# The build's own program runs unbranded: its guard says so on standard
# error, and it runs.
cat >check_guarded.sh <<'SH'
#!/bin/sh
out=$(./guarded 2>/dev/null) || exit 1
test "$out" = "guarded ran"
SH
chmod +x check_guarded.sh

# The signature array, an object of its own as a user makes it, linked into
# the program and the library alike: each module holds its own copy.
"$prefix/bin/hdrgen" "autotools guarded module" /c=crc32 /o=sig.h >/dev/null
printf '#include "morvex.h"\n#include "sig.h"\nMORVEX_CHECK_FUNCTION(crc32);\n' >sig.c
cc -fPIC -I"$prefix/include" -c sig.c -o "$work/sig.o"

autoreconf -i >/dev/null 2>&1
./configure -q CPPFLAGS="-I$prefix/include" LDFLAGS="-L$libdir" \
  LIBS="$work/sig.o $guard -lmorvex"
make -s >/dev/null 2>&1
grep -q "not branded yet, running unchecked" config.log || {
  echo "autotools-guard: configure ran no guarded test program" >&2
  exit 1
}
make -s check >/dev/null 2>&1 || {
  cat test-suite.log >&2
  exit 1
}

# The release: installed stripped into a staging folder (libtool links the
# program again for its place), then finished.
stage=$work/stage
make -s install-strip DESTDIR="$stage" >/dev/null 2>&1
"$prefix/bin/davod" --finish "$stage"
installed=$stage/usr/local/bin/guarded
export LD_LIBRARY_PATH=$stage/usr/local/lib
out=$("$installed" 2>&1) || { echo "autotools-guard: the installed program failed: $out" >&2; exit 1; }
[ "$out" = "guarded ran" ] || { echo "autotools-guard: the installed program said: $out" >&2; exit 1; }
"$prefix/bin/blkcheck" --recursive "$stage" >/dev/null || {
  "$prefix/bin/blkcheck" --recursive "$stage" >&2
  exit 1
}

# A changed copy stops at start.
source "$src/tests/scripts/changed_copy.sh"
changed_copy "$installed" changed
rc=0
err=$(./changed 2>&1 >/dev/null) || rc=$?
if [ "$rc" -ne 3 ] || [ "$err" != "$project/changed: self-check failed: Check Value error" ]; then
  echo "autotools-guard: a changed program: exit code $rc, '$err'" >&2
  exit 1
fi
echo "autotools-guard: configured, built, tested, installed stripped and finished; a changed copy stopped"
