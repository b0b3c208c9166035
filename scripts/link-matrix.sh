#!/usr/bin/env bash
# The start-up guard in every way a program is linked: with gcc and clang,
# each with the bfd, gold, lld and mold linkers, as PIE, no-PIE, static,
# static-pie and LTO, builds a tiny guarded program and (where it links
# dynamically) a guarded shared library that it links, and checks that
#  - unbranded, each module says once that it runs unchecked, and runs;
#  - branded, the program runs silently;
#  - changed (one byte of the program, or of the library), the process stops
#    with exit code 3 and the guard's line, and none of the program's
#    destructors or exit handlers runs.
# A combination is skipped, with a line that says so, only when the toolchain
# cannot link and run it even without Morvex.  Uses the library, the guard and
# the tools of a build (default build/), installed into a prefix of the run's
# own; builds them first if needed.  About a minute on two cores.
#   scripts/link-matrix.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh clang lld mold binutils
build=$(realpath -m "${1:-build}")
source scripts/lib/build_dir.sh
install_scratch "$build"
lib=$(find "$prefix" -name libmorvex.a | head -n1)
guard=$(find "$prefix" -name morvex_guard.o | head -n1)
hdrgen=$prefix/bin/hdrgen
davod=$prefix/bin/davod

# Sources, and the two signature arrays, written once.
src=$work/src
mkdir -p "$src"
cat >"$src/program.c" <<'C'
#include <stdio.h>
#include <stdlib.h>
#ifdef WITH_LIBRARY
int library_value(void);
#else
static int library_value(void) { return 42; }
#endif
static void at_exit(void) { puts("exit handler ran"); }
__attribute__((destructor)) static void destructor(void) { puts("destructor ran"); }
int main(void) {
    atexit(at_exit);
    printf("main ran %d\n", library_value());
    return 0;
}
C
cat >"$src/library.c" <<'C'
#include <stdio.h>
__attribute__((destructor)) static void destructor(void) { puts("library destructor ran"); }
int library_value(void) { return 42; }
C
(cd "$src" &&
  "$hdrgen" "link matrix program" /c=crc32 /o=program_sig.h >/dev/null &&
  "$hdrgen" "link matrix library" /o=library_sig.h >/dev/null)
for which in program library; do
  printf '#include "morvex.h"\n#include "%s_sig.h"\n' "$which" >"$src/${which}_sig.c"
done

failures=0
passed=0
skipped=0
fail() {
  echo "link-matrix: FAIL $combo: $*"
  failures=$((failures + 1))
}

# Runs the program in dir/ with its library from libdir/; sets out, err, rc.
run() {
  local dir=$1 libdir=$2
  rc=0
  LD_LIBRARY_PATH=$libdir "$dir/program" >"$work/out" 2>"$work/err" || rc=$?
  out=$(cat "$work/out")
  err=$(cat "$work/err")
}

# A copy of file in a new folder under the same name, with the first byte of
# marker changed.
changed_copy() {
  local file=$1 marker=$2 dir=$3
  mkdir -p "$dir"
  cp "$file" "$dir/"
  python3 - "$dir/$(basename "$file")" "$marker" <<'PY'
import sys
path, marker = sys.argv[1], sys.argv[2].encode()
data = bytearray(open(path, "rb").read())
at = data.find(marker)
assert at >= 0, f"{marker!r} is not in {path}"
data[at] ^= 0x20
open(path, "wb").write(data)
PY
}

expect_stopped() {
  local what=$1 file=$2
  [ "$rc" -eq 3 ] || fail "$what: exit code $rc, wanted 3 ($err)"
  [ "$err" = "$file: self-check failed: Check Value error" ] || fail "$what: stderr '$err'"
  [ -z "$out" ] || fail "$what: the program ran: '$out'"
}

one() {
  local cc=$1 ld=$2 mode=$3
  combo="$cc/$ld/$mode"
  local dir=$work/$cc-$ld-$mode
  mkdir -p "$dir"
  local cflags=(-O2 -I"$prefix/include" -I"$src") lflags=(-fuse-ld="$ld")
  local libflags=(-fPIC -shared -fuse-ld="$ld") shared=1
  case "$mode" in
    pie) cflags+=(-fPIE) lflags+=(-pie) ;;
    no-pie) cflags+=(-fno-PIE) lflags+=(-no-pie) ;;
    static) cflags+=(-fno-PIE) lflags+=(-static) shared=0 ;;
    static-pie) cflags+=(-fPIE) lflags+=(-static-pie) shared=0 ;;
    lto) cflags+=(-fPIE -flto) lflags+=(-pie -flto) libflags+=(-flto) ;;
  esac

  # The toolchain alone, without Morvex.
  if ! "$cc" "${cflags[@]}" "${lflags[@]}" "$src/program.c" -o "$dir/plain" 2>"$dir/log" ||
    ! "$dir/plain" >/dev/null 2>>"$dir/log"; then
    echo "link-matrix: skip $combo: the toolchain cannot link it even without Morvex: $(head -n1 "$dir/log")"
    skipped=$((skipped + 1))
    return
  fi

  local with=() libdir=$dir
  if ((shared)); then
    "$cc" "${cflags[@]}" "${libflags[@]}" "$src/library.c" "$src/library_sig.c" \
      "$guard" "$lib" -o "$dir/libguarded.so" 2>"$dir/log" || {
      fail "the library does not link: $(head -n1 "$dir/log")"
      return
    }
    with=(-DWITH_LIBRARY -L"$dir" -lguarded)
  fi
  "$cc" "${cflags[@]}" "${lflags[@]}" "$src/program.c" "$src/program_sig.c" "$guard" \
    "${with[@]}" "$lib" -o "$dir/program" 2>"$dir/log" || {
    fail "the program does not link: $(head -n1 "$dir/log")"
    return
  }

  local before=$failures
  run "$dir" "$libdir"
  local unbranded="$dir/program: not branded yet, running unchecked"
  if ((shared)); then
    unbranded="$dir/libguarded.so: not branded yet, running unchecked"$'\n'$unbranded
  fi
  [ "$rc" -eq 0 ] || fail "unbranded: exit code $rc ($err)"
  [ "$err" = "$unbranded" ] || fail "unbranded: stderr '$err'"
  [[ "$out" == "main ran 42"* ]] || fail "unbranded: stdout '$out'"

  "$davod" "$dir/program" "/s=link matrix program" /c=crc32 >"$dir/log" ||
    fail "davod: $(tail -n1 "$dir/log")"
  if ((shared)); then
    "$davod" "$dir/libguarded.so" "/s=link matrix library" >"$dir/log" ||
      fail "davod on the library: $(tail -n1 "$dir/log")"
  fi
  run "$dir" "$libdir"
  [ "$rc" -eq 0 ] || fail "branded: exit code $rc ($err)"
  [ -z "$err" ] || fail "branded: stderr '$err'"
  [[ "$out" == "main ran 42"* ]] || fail "branded: stdout '$out'"

  changed_copy "$dir/program" "main ran" "$dir/changed"
  run "$dir/changed" "$libdir"
  expect_stopped "changed program" "$dir/changed/program"
  if ((shared)); then
    changed_copy "$dir/libguarded.so" "library destructor" "$dir/changed-library"
    run "$dir" "$dir/changed-library"
    expect_stopped "changed library" "$dir/changed-library/libguarded.so"
  fi
  ((failures > before)) || passed=$((passed + 1))
}

for cc in gcc clang; do
  for ld in bfd gold lld mold; do
    for mode in pie no-pie static static-pie lto; do
      one "$cc" "$ld" "$mode"
    done
  done
done
echo "link-matrix: $passed passed, $failures checks failed, $skipped skipped"
((failures == 0))
