#!/usr/bin/env bash
# Cross-builds qamo-ip.exe and the Windows test executables with MinGW-w64
# into build-windows/ (statically linked: no DLL beside the .exe).
#
#   tools/build-windows.sh [CMAKE BUILD ARGS...]
#
# The tests then run under Wine: (cd build-windows && ctest), see
# tools/wine-run.sh. Installs what it needs (tools/install-deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-windows -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake "${launcher[@]}"
cmake --build build-windows --parallel "$(nproc)" "$@"
