#!/usr/bin/env bash
# Builds QAMO-IP and starts its window. Extra arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."

# Only what the window needs; tools/test.sh installs the test tools.
tools/install-deps.sh window
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
cmake --build build --parallel "$(nproc)" --target qamo-ip
exec build/app/qamo-ip "$@"
