#!/bin/sh
# The finishing step of `meson install`: finish.sh DAVOD PATH... with each
# PATH under the install prefix.  Meson runs install scripts after it has
# installed (and, with --strip, stripped) every file.
set -eu
davod=$1
shift
for path in "$@"; do
  case $path in
  /*) set -- "$@" "${DESTDIR:-}$path" ;;
  *) set -- "$@" "$MESON_INSTALL_DESTDIR_PREFIX/$path" ;;
  esac
  shift
done
exec "$davod" --finish "$@"
