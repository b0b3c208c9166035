# shellcheck shell=bash
# Sourced by the scripts that work in a build tree (bash, from the source
# root): the one way they configure it, as scripts/test.sh configures build/
# (warnings as errors).
#   configure_build DIR [CMAKE_ARGS...]   configures DIR, quietly
#   ensure_build DIR                      configures DIR unless it is already
#   install_scratch DIR                   builds what DIR installs and installs it
#                                         into $work/prefix, $work a new folder
#                                         removed at exit

configure_build() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -DMORVEX_WERROR=ON "$@" >/dev/null
}

ensure_build() {
  [ -f "$1/CMakeCache.txt" ] || configure_build "$1"
}

install_scratch() {
  ensure_build "$1"
  cmake --build "$1" -j2 --target morvex_installed >/dev/null
  work=$(realpath "$(mktemp -d)")
  trap 'rm -rf "$work"' EXIT
  prefix=$work/prefix
  cmake --install "$1" --prefix "$prefix" >/dev/null
}
