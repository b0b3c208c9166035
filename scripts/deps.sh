#!/usr/bin/env bash
# Installs the Debian packages that the build and the tests need, where one is
# missing.  Does nothing on a machine that has them all.  Packages named as
# arguments are needed too (the fuzz, memcheck and tidy scripts add theirs).
set -euo pipefail
packages=(cmake make g++ gcc libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev "$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
