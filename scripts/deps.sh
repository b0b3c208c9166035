#!/usr/bin/env bash
# Installs the Debian packages that the build and the tests need, where one is
# missing.  Does nothing on a machine that has them all.
#   scripts/deps.sh [PACKAGE...]   also the named packages (the tools of
#                                  another host), without their recommends
set -euo pipefail
base=(cmake make g++ gcc libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev meson pkg-config python3)
missing() {
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}
mapfile -t missing_base < <(missing "${base[@]}")
mapfile -t missing_extra < <(missing "$@")
if ((${#missing_base[@]} + ${#missing_extra[@]})); then
  echo "installing: ${missing_base[*]} ${missing_extra[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
  export DEBIAN_FRONTEND=noninteractive
  if ((${#missing_base[@]})); then
    $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq "${missing_base[@]}"
  fi
  if ((${#missing_extra[@]})); then
    # Debian's gcc-multilib and its cross compilers (gcc-s390x-linux-gnu)
    # exclude each other: installing one removes the other.  Say so.
    removed=$(apt-get install -s --no-install-recommends "${missing_extra[@]}" |
      awk '/^Remv/ {print $2}' | tr '\n' ' ')
    [ -z "$removed" ] || echo "removing, as Debian requires for ${missing_extra[*]}: $removed"
    $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing_extra[@]}"
  fi
fi
