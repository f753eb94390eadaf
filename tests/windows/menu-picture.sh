#!/usr/bin/env bash
# Takes the picture of the Windows window with its row menu open
# (qamo-ip-window-menu-picture.exe, scripted probes, no network) into
# FOLDER/win32-main-window-menu.png. Runs inside tools/wine-gui-run.sh, which
# makes the prefix and the display in a namespace with nothing but loopback:
#
#   tools/wine-gui-run.sh --shell tests/windows/menu-picture.sh \
#       build-windows/tests/windows/qamo-ip-window-menu-picture.exe docs
set -uo pipefail

exe=${1:?qamo-ip-window-menu-picture.exe}
pictures=${2:?picture folder}
command -v import >/dev/null || { echo "menu-picture.sh: import (ImageMagick) is missing" >&2; exit 77; }
shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
mkdir -p "$pictures"

"$WINE" "$exe" "Z:$shots" &
program=$!
for _ in $(seq 1 600); do [[ -e $shots/menu.ready ]] || ! kill -0 "$program" 2>/dev/null && break; sleep 0.1; done
if [[ ! -e $shots/menu.ready ]]; then
    echo "menu-picture.sh: the menu was not shown" >&2
    wait "$program"
    exit 1
fi
read -r w h x y <"$shots/menu.ready"
import -window root -crop "${w}x${h}+${x}+${y}" +repage "$pictures/win32-main-window-menu.png"
touch "$shots/menu.taken"
wait "$program"
