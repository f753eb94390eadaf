#!/usr/bin/env bash
# Builds QAMO-IP and starts its window. Extra arguments go to the program.
# Run through sudo, it builds as root; the window then starts its probe helper
# while it is root and runs as the user who called sudo (SUDO_UID, SUDO_GID)
# before any Qt code runs, as an installed qamo-ip started through sudo does.
set -euo pipefail
cd "$(dirname "$0")/.."

# Only what the window needs; tools/test.sh installs the test tools.
tools/install-deps.sh window
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
cmake --build build --parallel "$(nproc)" --target qamo-ip qamo-ip-probe
exec build/app/qamo-ip "$@"
