# shellcheck shell=bash
# Sourced by the scripts that work in a build tree (bash, from the source
# root): the one way they configure it, as scripts/test.sh configures build/
# (warnings as errors).
#   configure_build DIR [CMAKE_ARGS...]   configures DIR, quietly
#   ensure_build DIR                      configures DIR unless it is already

configure_build() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -DMORVEX_WERROR=ON "$@" >/dev/null
}

ensure_build() {
  [ -f "$1/CMakeCache.txt" ] || configure_build "$1"
}
