#!/usr/bin/env bash
# The quick round while working: builds build/ and runs the logic, command-line
# and window tests, nothing that needs root, a lab, a second tree or Wine.
# tools/test.sh runs everything. Extra arguments go to ctest (-R scan, ...).
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null
cmake --build build --parallel "$(nproc)"
cd build && ctest --output-on-failure --parallel "$(nproc)" -LE 'lab|package' "$@"
