#!/usr/bin/env bash
# Builds QAMO-IP and runs every test: logic and window tests everywhere, lab
# tests (network namespaces, real packets inside them only) when run as root.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --parallel "$(nproc)"
cd build
ctest --output-on-failure --timeout 600 "$@"
