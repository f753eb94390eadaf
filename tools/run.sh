#!/usr/bin/env bash
# Builds QAMO-IP and starts its window. Extra arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --parallel "$(nproc)" --target qamo-ip
exec build/app/qamo-ip "$@"
