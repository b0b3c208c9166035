#!/bin/sh
# Installs the build tree into a fresh prefix, for the tests of what ships.
# usage: install_prefix.sh BUILD_DIR PREFIX
set -eu
rm -rf "$2"
cmake --install "$1" --prefix "$2"
