#!/bin/sh
# Builds the installed consumer, whose own POST_BUILD steps run its program
# and change both files after their link, then installs it three ways: into
# a prefix, with --strip under DESTDIR, and as a CPack archive.  Each way
# changes the files it installs; every installed file must still run
# silently and pass blkcheck, and a changed copy must stop with exit code 3.
# An install that spoils a file beyond re-branding fails with one message.
# usage: run_installed.sh SOURCE BUILD_DIR BLKCHECK [cmake arguments...]
set -eu
. "$(dirname "$0")/../scripts/changed_copy.sh"
src=$1 build=$2 blkcheck=$3
shift 3
out=$build.out
rm -rf "$build" "$out"
mkdir -p "$out"
log=$out/log
cmake -S "$src" -B "$build" "$@" >"$log" 2>&1 || { cat "$log"; exit 1; }
cmake --build "$build" >"$log" 2>&1 || { cat "$log"; exit 1; }
# The project's own step ran the program.
grep -q "^hello from greet" "$log" || { cat "$log"; echo "the POST_BUILD run is missing"; exit 1; }

fail=0
# PROG runs silently (the guards say nothing), and PROG and LIB pass
# blkcheck; LABEL names the way they were made.
check_files() {  # LABEL PROG LIB
  got=$(timeout 120 "$2" 2>&1) || { echo "$1: greeter ended with $?: $got"; fail=1; }
  [ "$got" = "hello from greet" ] || { echo "$1: greeter said: $got"; fail=1; }
  for file in "$2" "$3"; do
    verdict=$("$blkcheck" "$file") || { echo "$1: $verdict"; fail=1; }
  done
  echo "$1: checked"
}
# The program and library installed under ROOT.
check_installed() {  # LABEL ROOT
  check_files "$1" "$2/bin/greeter" "$(find "$2" -name 'libgreet.so.1.2' -type f)"
}
# The project's own steps changed both files after their link.
check_files build "$build/greeter" "$build/greet/libgreet.so.1.2"

# The install must have changed FILE, or the way proves nothing.
changed() {  # LABEL BUILT INSTALLED
  ! cmp -s "$2" "$3" || { echo "$1: $3 is installed as built"; fail=1; }
}

cmake --install "$build" --prefix "$out/plain" >"$log" 2>&1 || { cat "$log"; exit 1; }
changed plain "$build/greeter" "$out/plain/bin/greeter"
check_installed plain "$out/plain"

DESTDIR=$out/stage cmake --install "$build" --prefix /opt/greeter --strip >"$log" 2>&1 ||
  { cat "$log"; exit 1; }
changed strip "$build/greeter" "$out/stage/opt/greeter/bin/greeter"
changed strip "$build/greet/libgreet.so.1.2" "$(find "$out/stage" -name libgreet.so.1.2)"
check_installed strip "$out/stage/opt/greeter"

(cd "$build" && cpack -G TGZ -B "$out/cpack") >"$log" 2>&1 || { cat "$log"; exit 1; }
tar -xzf "$out/cpack/greeter-package.tar.gz" -C "$out/cpack"
check_installed cpack "$out/cpack/greeter-package"

# A changed copy of the stripped install stops before its main.
prog=$out/stage/opt/greeter/bin/greeter
changed_copy "$prog" "$prog.changed"
rc=0
got=$(timeout 120 "$prog.changed" 2>&1) || rc=$?
[ "$rc" = 3 ] && [ "$got" = "$prog.changed: self-check failed: Check Value error" ] ||
  { echo "changed copy: exit code $rc: $got"; fail=1; }

# An install that leaves a file that cannot be re-branded fails, naming it.
if SPOIL_INSTALLED_GREETER=1 cmake --install "$build" --prefix "$out/spoiled" >"$log" 2>&1; then
  echo "the spoiled install succeeded"; fail=1
fi
# (CMake wraps its error messages.)
tr -s ' \n' '  ' <"$log" |
  grep -q "$out/spoiled/bin/greeter was changed by the install and could not be re-branded" ||
  { cat "$log"; fail=1; }
exit $fail
