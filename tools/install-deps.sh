#!/usr/bin/env bash
# Installs the Debian packages that QAMO-IP needs. Runs apt-get only when
# something is missing, so repeated runs are quick.
#
#   tools/install-deps.sh          everything: build, window, tests, lab, package,
#                                  the Windows build and its tests under Wine
#   tools/install-deps.sh window   only what building and opening the window needs
set -euo pipefail

# Building qamo-ip and opening its window.
packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libgl-dev qt6-translations-l10n
  nlohmann-json3-dev ieee-data
  libcap-dev libcap2-bin
  fonts-liberation2 fonts-dejavu-core
)
if [[ ${1:-all} != window ]]; then
  packages+=(
    # The tests: GoogleTest, the window tests' private Qt headers, the lab
    # (network namespaces; nftables for its lossy switch), the package test,
    # screenshots under Xvfb.
    libgtest-dev libgmock-dev googletest
    qt6-base-private-dev
    iproute2 procps nftables
    # The lab checks of the command line under sudo (tests/lab/helper-check.sh).
    sudo
    xvfb xauth imagemagick
    dpkg-dev file
    # The libFuzzer targets (tests/fuzz): clang and its fuzzer runtime.
    clang libclang-rt-14-dev
    # The style check (clang-format) and the static checks (clang-tidy).
    clang-format clang-tidy
    # The Windows build (tools/build-windows.sh) and its tests under Wine.
    g++-mingw-w64-x86-64-posix mingw-w64-tools wine64
  )
fi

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
