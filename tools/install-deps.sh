#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing QAMO-IP need.
# Runs apt-get only when something is missing, so repeated runs are quick.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libgl-dev
  nlohmann-json3-dev ieee-data
  libgtest-dev libgmock-dev googletest
  iproute2 procps libcap2-bin libcap-dev
  qt6-base-private-dev
  fonts-liberation2 fonts-dejavu-core
  xvfb xauth imagemagick
  dpkg-dev file
  # The libFuzzer targets (tests/fuzz): clang and its fuzzer runtime.
  clang libclang-rt-14-dev
  # The Windows build (tools/build-windows.sh) and its tests under Wine.
  g++-mingw-w64-x86-64-posix mingw-w64-tools wine64
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done

if ((${#missing[@]})); then
  if [[ $(id -u) -ne 0 ]]; then
    echo "Missing packages: ${missing[*]} - run this as root (or with sudo) once." >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi
