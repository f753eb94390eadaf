#!/usr/bin/env bash
# Builds QAMO-IP and runs every test: logic and window tests everywhere, lab
# tests (network namespaces, real packets inside them only) when run as root;
# the lab tests run beside the next builds.
# Then a second tree built with AddressSanitizer and UndefinedBehaviorSanitizer
# runs the logic, command-line and window tests again; any report fails it.
# Then clang-tidy over present/ and probe/, and the libFuzzer targets for a
# few seconds each (where clang is installed).
# Last the Windows build (MinGW-w64) and its tests under Wine: the logic and
# command-line tests, and qamo-ip.exe against the Linux qamo-ip in the demo
# LAN (root only).
set -euo pipefail
# Root is needed (packages, and the probe helper's raw sockets or the lab);
# run as a user, the script starts itself again through sudo, keeping the
# display and its own QAMO_* settings. Root needs no sudo, which a fresh
# machine may not have.
if [[ $(id -u) -ne 0 ]] && command -v sudo >/dev/null; then
  mapfile -t keep < <(env | grep -E '^(QAMO_[A-Z_]*|DISPLAY|XAUTHORITY|WAYLAND_DISPLAY|XDG_RUNTIME_DIR)=' || true)
  exec sudo -- env "${keep[@]}" "$(realpath "$0")" "$@"
fi
cd "$(dirname "$0")/.."

tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON
cmake --build build --parallel "$(nproc)"
(cd build && ctest --output-on-failure --timeout 600 -LE lab "$@")

# The lab tests spend most of their time waiting for echo time-outs: they run
# in the background while the sanitizer tree builds (at a lower priority), and
# end before the Windows lab tests start, which share the kernel's neighbour
# table with them.
lab_log=$(mktemp)
# Whatever ends this script, the lab tests finish and tear their labs down first.
trap 'wait "$lab_tests" 2>/dev/null; rm -f "$lab_log"' EXIT
(cd build && ctest --output-on-failure --timeout 600 -L lab "$@") >"$lab_log" 2>&1 &
lab_tests=$!
finish_lab_tests() {
  local status=0
  wait "$lab_tests" || status=$?
  cat "$lab_log"
  return "$status"
}

if [[ ${QAMO_SKIP_SANITIZERS:-0} != 1 ]]; then
  # -O1 -g1: the usual level for sanitizer builds, and a quicker build.
  cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
        -DQAMO_SANITIZE=address,undefined
  nice -n 10 cmake --build build-sanitize --parallel "$(nproc)" \
        --target scan_tests cli_tests net_tests platform_tests present_tests widgets_tests app_tests probe_tests
  # Qt and fontconfig keep caches until exit by design: leaks are not checked.
  (
    export ASAN_OPTIONS=halt_on_error=1:abort_on_error=0:detect_leaks=0:strict_string_checks=1
    export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
    cd build-sanitize && ctest --output-on-failure --timeout 600 -LE 'lab|package|walls'
  ) || { finish_lab_tests || true; exit 1; }
fi

# clang-tidy over the command layer and the probe helper (.clang-tidy), where
# it is installed; any finding fails the run.
if command -v run-clang-tidy >/dev/null && [[ ${QAMO_SKIP_TIDY:-0} != 1 ]]; then
  nice -n 10 tools/clang-tidy.sh gate || { finish_lab_tests || true; exit 1; }
fi

# libFuzzer targets (tests/fuzz), a few seconds each, in a clang tree of
# their own; only where clang is installed.
if command -v clang++ >/dev/null && [[ ${QAMO_SKIP_FUZZ:-0} != 1 ]]; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQAMO_FUZZ=ON
  nice -n 10 cmake --build build-fuzz --parallel "$(nproc)" --target qamo_fuzzers
  (cd build-fuzz && ctest --output-on-failure -L fuzz) || { finish_lab_tests || true; exit 1; }
fi

nice -n 10 tools/build-windows.sh
cmake -S . -B build-windows -DQAMO_LINUX_BUILD_DIR="$PWD/build" >/dev/null
cmake --build build-windows --parallel "$(nproc)"
finish_lab_tests
# Each test waits mostly for its own Wine prefix to be made: run them side by side.
cd build-windows
ctest --output-on-failure --timeout 600 --parallel 6 "$@"
