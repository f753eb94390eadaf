#!/usr/bin/env bash
# Runs one Windows program with a window under Wine on a virtual X display
# (Xvfb): a fresh Wine prefix of its own in a temporary folder, inside a fresh
# network namespace that holds nothing but loopback. Xvfb, wineserver, Wine's
# device process and the program are all started in it, so nothing a Wine
# process does can reach a network. Prefix and display are removed afterwards.
# For the Windows window tests:
#
#   tools/wine-gui-run.sh build-windows/tests/windows/windows_window_tests
#   tools/wine-gui-run.sh --shell SCRIPT ARGS...   runs SCRIPT (not under Wine)
#       in the namespace with the prefix and display made; it calls Wine as
#       "$WINE" PROGRAM, and may take pictures of the display with "import".
#
# The lab runs its window under Wine in its own namespaces instead
# (tests/lab/wine-window-lab-check.sh).
# Exit status: the program's; 77 when Wine, Xvfb or the namespace is missing.
set -uo pipefail

helper=$(dirname "$(readlink -f "$0")")/wine-prefix.sh
source "$helper"
wine_set_up wine-gui-run.sh $# xvfb

# Inside the namespace: loopback up, Xvfb on a free display, then the prefix
# made (its windows not handed to a window manager: there is none), the
# program run and wineserver ended; Xvfb ends before the prefix goes.
"${namespace[@]}" env -u WAYLAND_DISPLAY WINE_PREFIX_HELPER="$helper" bash -c '
    source "$WINE_PREFIX_HELPER"
    ip link set lo up 2>/dev/null
    if ! wine_start_xvfb "$WINEPREFIX/display"; then echo "Xvfb did not start" >&2; exit 77; fi
    wine_boot
    wine_unmanaged_windows
    wine_run_and_end "$@"
    status=$?
    wine_stop_xvfb
    exit $status' wine-gui-run "$@"
