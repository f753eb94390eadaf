#!/usr/bin/env bash
# Starts QAMO-IP inside the demo LAN, a lab network of about thirty hosts on
# 192.168.1.0/24 (PCs and laptops with names, the maker's devices with and
# without their control service, printers, a NAS, silent gaps, and the router
# with the servers of the three profiles; the list is at the top of
# tests/lab/lab.sh). This PC is 192.168.1.20. Nothing leaves the lab, and the
# lab is removed when the window or the command ends.
#
#   tools/demo.sh                   opens the window (needs a display:
#                                   DISPLAY or WAYLAND_DISPLAY)
#   tools/demo.sh COMMAND ARGS...   runs COMMAND inside the demo LAN, e.g.
#     tools/demo.sh qamo-ip scan 192.168.1.1 192.168.1.60 --names --service
#     tools/demo.sh build/app/qamo-ip servers --profile Priv192
#     tools/demo.sh bash            an interactive shell on the demo LAN's PC
#
# Without a display and without a command it opens that shell when run from a
# terminal. "qamo-ip" is found on PATH inside the demo (the build's app/).
#
# The lab needs root (network namespaces): run it as root or with sudo; as
# another user it calls sudo itself, keeping the display variables. It installs
# missing packages (tools/install-deps.sh) and builds qamo-ip and the lab's
# listener into build/ (or $QAMO_BUILD_DIR), as the user who owns the checkout
# when started through sudo.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QAMO_BUILD_DIR:-$repo/build}

usage() {
    sed -n '2,/^set -euo/p' "${BASH_SOURCE[0]}" | sed '$d' | sed 's/^# \{0,1\}//' >&2
}

case ${1:-} in
-h | --help) usage; exit 0 ;;
esac

# Not root: start again through sudo, keeping what the window needs to reach
# the display and where the build lives.
if [[ $(id -u) -ne 0 ]]; then
    if ! command -v sudo >/dev/null; then
        echo "demo.sh: the demo LAN needs root (network namespaces); run it as root" >&2
        exit 1
    fi
    if [[ -n ${DISPLAY:-} && -z ${XAUTHORITY:-} && -f $HOME/.Xauthority ]]; then
        export XAUTHORITY=$HOME/.Xauthority
    fi
    keep=QAMO_BUILD_DIR,DISPLAY,XAUTHORITY,WAYLAND_DISPLAY,XDG_RUNTIME_DIR,QT_QPA_PLATFORM
    exec sudo --preserve-env="$keep" -- "${BASH_SOURCE[0]}" "$@"
fi

# What runs inside the lab.
if (($#)); then
    command=("$@")
elif [[ -n ${DISPLAY:-} || -n ${WAYLAND_DISPLAY:-} ]]; then
    command=(qamo-ip)
elif [[ -t 0 && -t 1 ]]; then
    echo "demo.sh: no display (DISPLAY, WAYLAND_DISPLAY): opening a shell in the demo LAN instead" >&2
    command=(bash)
else
    usage
    exit 2
fi

# Started through sudo by a user: the window connects to that user's X server,
# which root finds through the user's authority file.
if [[ -n ${DISPLAY:-} && -z ${XAUTHORITY:-} && -n ${SUDO_USER:-} ]]; then
    user_home=$(getent passwd "$SUDO_USER" | cut -d: -f6)
    [[ -f $user_home/.Xauthority ]] && export XAUTHORITY=$user_home/.Xauthority
fi

"$repo/tools/install-deps.sh"

# Build as the owner of the checkout, so that a later build without sudo is
# not stopped by files root left behind.
as_owner=()
owned=$repo
[[ -e $build ]] && owned=$build
if [[ -n ${SUDO_UID:-} && $SUDO_UID != 0 && $(stat -c %u "$owned") == "$SUDO_UID" ]]; then
    as_owner=(sudo -u "#$SUDO_UID" --)
fi
"${as_owner[@]}" cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
"${as_owner[@]}" cmake --build "$build" --parallel "$(nproc)" --target qamo-ip qamo-lab-listen >&2

cat >&2 <<'EOF'
demo.sh: building the demo LAN 192.168.1.0/24 (this PC: 192.168.1.20) ...
  answering: .1-.6 .10-.16 .22 .30-.34 .40 .101-.105 .150 .200 .240
  the maker's devices: .30-.34 .101-.105; silent gaps e.g. .7-.9 .60-.70
  try: qamo-ip scan 192.168.1.1 192.168.1.60 --names --service
       qamo-ip free 5    qamo-ip servers --profile Priv192
EOF

export PATH="$build/app:$PATH"
exec "$repo/tests/lab/with-lab.sh" --demo --listener "$build/tools/qamo-lab-listen" \
    -- "${command[@]}"
