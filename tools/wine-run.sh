#!/usr/bin/env bash
# Runs one Windows program under Wine with a fresh Wine prefix of its own in
# a temporary folder, inside a fresh network namespace that holds nothing but
# loopback: the program, wineserver and Wine's device process are all
# started in it, so nothing a Wine process does can reach a network. The
# prefix is removed afterwards. For the Windows tests (CTest's emulator in
# build-windows/) and for trying qamo-ip.exe --help by hand:
#
#   tools/wine-run.sh build-windows/app/windows/qamo-ip.exe --version
#   tools/wine-run.sh --shell SCRIPT ARGS...   runs SCRIPT (not under Wine) in
#       the namespace with the prefix made; it calls Wine as "$WINE" PROGRAM
#
# Exit status: the program's; 77 when Wine or the namespace is not available.
# The lab runs Wine in its own namespaces instead (tests/lab/wine-lab-check.sh).
set -uo pipefail

helper=$(dirname "$(readlink -f "$0")")/wine-prefix.sh
source "$helper"
wine_set_up wine-run.sh $#
trap 'exit 130' INT
trap 'exit 143' TERM

# Inside the namespace: loopback up, then the prefix made, the program run
# and wineserver ended before the prefix goes. Wine reads the program's
# arguments in the locale's character set: UTF-8, so that an argument with
# an umlaut arrives whole.
"${namespace[@]}" env -u DISPLAY -u WAYLAND_DISPLAY LC_ALL=C.UTF-8 WINE_PREFIX_HELPER="$helper" bash -c '
    source "$WINE_PREFIX_HELPER"
    ip link set lo up 2>/dev/null
    wine_boot
    wine_run_and_end "$@"' wine-run "$@"
