#!/usr/bin/env bash
# Builds QAMO-IP and starts its window. Extra arguments go to the program.
# Run through sudo, it builds as root; the window then starts its probe helper
# while it is root and runs as the user who called sudo (SUDO_UID, SUDO_GID)
# before any Qt code runs, as an installed qamo-ip started through sudo does.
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

# Only what the window needs; tools/test.sh installs the test tools.
tools/install-deps.sh window
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
cmake --build build --parallel "$(nproc)" --target qamo-ip qamo-ip-probe
exec build/app/qamo-ip "$@"
