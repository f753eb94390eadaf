#!/usr/bin/env bash
# Builds QAMO-IP and runs every test: logic and window tests everywhere, lab
# tests (network namespaces, real packets inside them only) when run as root,
# a short fuzz run of the probe helper's protocol when clang is installed;
# the lab tests run beside the next builds.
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
(cd build && ctest --output-on-failure --timeout 600 -LE lab "$@")

# The probe helper's protocol readers under libFuzzer for a few seconds, from
# the seed corpus (a copy: libFuzzer adds what it finds), when clang is here.
if command -v clang++ >/dev/null; then
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ >/dev/null
  cmake --build build-fuzz --target probe_request_fuzz
  fuzz_corpus=$(mktemp -d)
  cp tests/fuzz/probe-request-corpus/* "$fuzz_corpus"
  fuzz_status=0
  build-fuzz/tests/fuzz/probe_request_fuzz -max_total_time=5 "$fuzz_corpus" >"$fuzz_corpus.log" 2>&1 ||
    fuzz_status=$?
  tail -n 3 "$fuzz_corpus.log"
  rm -rf "$fuzz_corpus" "$fuzz_corpus.log"
  ((fuzz_status == 0)) || { echo "probe_request_fuzz found a fault"; exit 1; }
fi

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
        --target scan_tests cli_tests net_tests platform_tests widgets_tests app_tests
  # Qt and fontconfig keep caches until exit by design: leaks are not checked.
  (
    export ASAN_OPTIONS=halt_on_error=1:abort_on_error=0:detect_leaks=0:strict_string_checks=1
    export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
    cd build-sanitize && ctest --output-on-failure --timeout 600 -LE 'lab|package|walls'
  ) || { finish_lab_tests || true; exit 1; }
fi

nice -n 10 tools/build-windows.sh
cmake -S . -B build-windows -DQAMO_LINUX_BUILD_DIR="$PWD/build" >/dev/null
cmake --build build-windows --parallel "$(nproc)"
finish_lab_tests
# Each test waits mostly for its own Wine prefix to be made: run them side by side.
cd build-windows
ctest --output-on-failure --timeout 600 --parallel 6 "$@"
