#!/usr/bin/env bash
# The main job: builds what a user installs (the library, the start-up
# guard and the tools; no tests) in build-demo/, installs it into
# build-demo/prefix, then protects the example program step by step
# (hdrgen, cc, davod), runs it, and runs a changed copy of it.
# The build's output goes to build-demo/build.log and is shown only when the
# build fails.  scripts/test.sh builds in build/ of its own, so neither
# script rebuilds what the other built.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build-demo
log=$dir/build.log
start=$SECONDS

bash scripts/deps.sh
mkdir -p "$dir"
: >"$log"
step() {
  if ! "$@" >>"$log" 2>&1; then
    echo "demo: failed: $*" >&2
    echo "---- last lines of $log ----" >&2
    tail -n 40 "$log" >&2
    exit 1
  fi
}

echo "demo: building the library, the guard and the tools in $dir/ (log: $log)"
step cmake -S . -B "$dir" -DMORVEX_BUILD_TESTS=OFF -DMORVEX_BUILD_BENCH=OFF
step cmake --build "$dir" -j "$(nproc)" --target morvex_installed
echo "demo: installing them into $dir/prefix"
step cmake --install "$dir" --prefix "$dir/prefix"
echo "demo: built and installed in $((SECONDS - start)) s; now protecting examples/demo.c"
echo
bash examples/run_demo.sh "$PWD/$dir/prefix" "$PWD/$dir/work"
echo
echo "demo: done in $((SECONDS - start)) s.  Installed Morvex: $dir/prefix;"
echo "demo: the protected program: $dir/work/demo; build log: $log"
