#!/usr/bin/env bash
# Builds QAMO-IP and runs every test: logic and window tests everywhere, lab
# tests (network namespaces, real packets inside them only) when run as root.
# Then the Windows build (MinGW-w64) and its tests under Wine: the logic and
# command-line tests, and qamo-ip.exe against the Linux qamo-ip in the demo
# LAN (root only).
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --parallel "$(nproc)"
(cd build && ctest --output-on-failure --timeout 600 "$@")

tools/build-windows.sh
cmake -S . -B build-windows -DQAMO_LINUX_BUILD_DIR="$PWD/build" >/dev/null
cmake --build build-windows --parallel "$(nproc)"
# Each test waits mostly for its own Wine prefix to be made: run them side by side.
cd build-windows
ctest --output-on-failure --timeout 600 --parallel 4 "$@"
