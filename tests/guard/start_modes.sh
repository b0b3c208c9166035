#!/usr/bin/env bash
# Every way a guarded program is started finds the program's own file: a
# branded program runs silently, a changed copy stops with exit code 3 and a
# line that names the copy, and blk_self_path(argv[0]) and blk_module_path
# name the program.  Started directly, through a symbolic link, with another
# argument 0 (exec -a), through the dynamic loader (as wrappers that pick
# another loader or library path do), without /proc (a mount namespace of its
# own), under valgrind and under qemu-user; a way that this machine does not
# offer is skipped with a line that says so.  Last, started by a relative name
# that means another file by the time the guard runs (a preloaded library's
# constructor changes the folder first): the verdict is the running file's.
#   start_modes.sh GUARDED_PROGRAM SELF_PATH_PROGRAM CHDIR_PRELOAD
set -uo pipefail
guarded=$1
self_path=$2
chdir_preload=$3
work=$(realpath "$(mktemp -d)")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL $mode: $*"
  failures=$((failures + 1))
}

interp=$(readelf -l "$guarded" | sed -n 's/.*interpreter: \(.*\)]$/\1/p')
case "$(readelf -h "$guarded" | sed -n 's/^ *Machine: *//p')" in
  "Advanced Micro Devices X86-64") qemu="qemu-x86_64" ;;
  "Intel 80386") qemu="qemu-i386" ;;
  AArch64) qemu="qemu-aarch64" ;;
  "IBM S/390") qemu="qemu-s390x" ;;
  *) qemu=qemu-$(uname -m) ;;
esac
# Whether a mount namespace of our own without /proc can be made here.
no_proc_works=0
if unshare -m --propagation private sh -c 'umount -l /proc && ! test -e /proc/self' 2>/dev/null; then
  no_proc_works=1
fi

# Starts program with argument 0 argv0 the way $mode says; sets out, err, rc.
# (The shells started here expand their own arguments.)
# shellcheck disable=SC2016
start() {
  local program=$1 argv0=$2
  local cmd
  case "$mode" in
    direct | symlink) cmd=(bash -c 'exec -a "$0" "$1"' "$program" "$program") ;;
    exec-a) cmd=(bash -c 'exec -a "$0" "$1"' "$argv0" "$program") ;;
    loader) cmd=("$interp" "$program") ;;
    loader-argv0) cmd=("$interp" --argv0 "$argv0" "$program") ;;
    no-proc)
      cmd=(unshare -m --propagation private bash -c 'umount -l /proc && exec -a "$0" "$1"'
           "$argv0" "$program") ;;
    valgrind) cmd=(valgrind -q --error-exitcode=99 "$program") ;;
    qemu-user) cmd=("$qemu" "$program") ;;
  esac
  rc=0
  "${cmd[@]}" >"$work/out" 2>"$work/err" || rc=$?
  out=$(cat "$work/out")
  err=$(cat "$work/err")
}

available() {
  case "$mode" in
    loader | loader-argv0)
      [ -n "$interp" ] || { echo "skip $mode: the program names no loader"; return 1; }
      if [ "$mode" = loader-argv0 ] && ! "$interp" --argv0 x "$self_path" >/dev/null 2>&1; then
        echo "skip $mode: this loader has no --argv0"
        return 1
      fi
      ;;
    no-proc) ((no_proc_works)) || { echo "skip $mode: no mount namespace can be made here"; return 1; } ;;
    valgrind | qemu-user)
      local tool=valgrind
      [ "$mode" = valgrind ] || tool=$qemu
      command -v "$tool" >/dev/null || { echo "skip $mode: $tool is not installed"; return 1; }
      # Whether it runs this build's programs at all (valgrind may lack
      # the support for a 32-bit build): the program prints, and fails in
      # no way of its own.
      if ! "$tool" "$self_path" >/dev/null 2>&1; then
        echo "skip $mode: $tool cannot run this build's programs"
        return 1
      fi
      ;;
  esac
  return 0
}

# The path to start file by: a symbolic link to it in the symlink mode.
run_path() {
  if [ "$mode" = symlink ]; then
    ln -sf "$1" "$dir/link-$(basename "$1")-$2"
    echo "$dir/link-$(basename "$1")-$2"
  else
    echo "$1"
  fi
}

for mode in direct symlink exec-a loader loader-argv0 no-proc valgrind qemu-user; do
  available || continue
  dir=$work/$mode
  mkdir -p "$dir/real" "$dir/changed"
  cp "$guarded" "$dir/real/guarded"
  cp "$self_path" "$dir/real/self_path"
  cp "$guarded" "$dir/changed/guarded"
  # "main ran" becomes "Main ran".
  at=$(grep -obUa "main ran" "$dir/changed/guarded" | head -n1 | cut -d: -f1)
  printf M | dd of="$dir/changed/guarded" bs=1 seek="$at" conv=notrunc status=none
  before=$failures
  start "$(run_path "$dir/real/guarded" real)" elsewhere
  if [ "$rc" -ne 0 ] || [ "$out" != "main ran" ] || [ -n "$err" ]; then
    fail "branded: exit code $rc, stdout '$out', stderr '$err'"
  fi

  start "$(run_path "$dir/changed/guarded" changed)" elsewhere
  if [ "$rc" -ne 3 ] || [ -n "$out" ] ||
    [ "$err" != "$dir/changed/guarded: self-check failed: Check Value error" ]; then
    fail "changed: exit code $rc, stdout '$out', stderr '$err'"
  fi

  start "$(run_path "$dir/real/self_path" real)" elsewhere
  if [ "$rc" -ne 0 ] || [ "$out" != "$dir/real/self_path"$'\n'"$dir/real/self_path" ]; then
    fail "paths: exit code $rc, stdout '$out', stderr '$err'"
  fi
  [ "$failures" -gt "$before" ] || echo "ok $mode"
done

# Started as ./guarded from its folder, the intact program finds a changed
# copy under that name once the preloaded constructor has moved it: the
# guard then takes the verdict of the running file itself.
mode=name-moved
dir=$work/$mode
mkdir -p "$dir/real" "$dir/changed"
cp "$guarded" "$dir/real/guarded"
cp "$guarded" "$dir/changed/guarded"
at=$(grep -obUa "main ran" "$dir/changed/guarded" | head -n1 | cut -d: -f1)
printf M | dd of="$dir/changed/guarded" bs=1 seek="$at" conv=notrunc status=none
rc=0
(cd "$dir/real" && MORVEX_TEST_CHDIR=$dir/changed LD_PRELOAD=$chdir_preload ./guarded) \
  >"$work/out" 2>"$work/err" || rc=$?
out=$(cat "$work/out")
err=$(cat "$work/err")
if [ "$rc" -ne 0 ] || [ "$out" != "main ran" ] || [ -n "$err" ]; then
  fail "intact program, its name moved to a changed copy: exit code $rc, stdout '$out', stderr '$err'"
else
  echo "ok $mode"
fi
exit $((failures > 0))
