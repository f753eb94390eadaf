#!/usr/bin/env bash
# Builds QAMO-IP and runs every test: logic and window tests everywhere, lab
# tests (network namespaces, real packets inside them only) when run as root.
# Then a second tree built with AddressSanitizer and UndefinedBehaviorSanitizer
# runs the logic, command-line and window tests again; any report fails it.
# Last the Windows build (MinGW-w64) and its tests under Wine: the logic and
# command-line tests, and qamo-ip.exe against the Linux qamo-ip in the demo
# LAN (root only).
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --parallel "$(nproc)"
(cd build && ctest --output-on-failure --timeout 600 "$@")

if [[ ${QAMO_SKIP_SANITIZERS:-0} != 1 ]]; then
  cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DQAMO_SANITIZE=address,undefined
  cmake --build build-sanitize --parallel "$(nproc)" \
        --target scan_tests cli_tests net_tests platform_tests widgets_tests app_tests
  # Qt and fontconfig keep caches until exit by design: leaks are not checked.
  export ASAN_OPTIONS=halt_on_error=1:abort_on_error=0:detect_leaks=0:strict_string_checks=1
  export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
  (cd build-sanitize && ctest --output-on-failure --timeout 600 -LE 'lab|package|walls')
fi

tools/build-windows.sh
cmake -S . -B build-windows -DQAMO_LINUX_BUILD_DIR="$PWD/build" >/dev/null
cmake --build build-windows --parallel "$(nproc)"
# Each test waits mostly for its own Wine prefix to be made: run them side by side.
cd build-windows
ctest --output-on-failure --timeout 600 --parallel 6 "$@"
