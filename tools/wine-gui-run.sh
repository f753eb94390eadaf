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
# Inside the lab, run tools/wine-gui-run.sh --in-place ... from the lab's PC
# namespace: no namespace of its own is made then, the lab's is used.
# Exit status: the program's; 77 when Wine, Xvfb or the namespace is missing.
set -uo pipefail

if (($# < 1)); then
    sed -n '2,/^set -uo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//' >&2
    exit 2
fi
wine=$(command -v wine64 || true)
[[ -n $wine ]] || wine=/usr/lib/wine/wine64
if [[ ! -x $wine ]] || ! command -v Xvfb >/dev/null; then
    echo "wine-gui-run.sh: wine64 or Xvfb is not installed (tools/install-deps.sh)" >&2
    exit 77
fi
namespace=(unshare --net)
((EUID == 0)) || namespace=(unshare --map-root-user --net)
if [[ $1 == --in-place ]]; then
    namespace=()
    shift
elif ! "${namespace[@]}" true 2>/dev/null; then
    echo "wine-gui-run.sh: no network namespace can be made here" >&2
    exit 77
fi
run_wine=1
if [[ $1 == --shell ]]; then
    run_wine=0
    shift
fi
prefix=$(mktemp -d "${TMPDIR:-/tmp}/qamo-wine.XXXXXX")
trap 'rm -rf "$prefix"' EXIT

# Inside the namespace: loopback up, Xvfb on a free display, the prefix made
# (quietly), the program run, then wineserver and Xvfb ended before the
# prefix goes.
"${namespace[@]}" env -u WAYLAND_DISPLAY WINEPREFIX="$prefix" WINEDEBUG=-all \
    WINEDLLOVERRIDES="mscoree,mshtml=" WINE="$wine" RUN_WINE=$run_wine bash -c '
    [[ -n ${NO_LOOPBACK_SETUP:-} ]] || ip link set lo up 2>/dev/null
    exec 3>"$WINEPREFIX/display"
    Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x800x24 >/dev/null 2>&1 &
    xvfb=$!
    for _ in $(seq 1 600); do [[ -s $WINEPREFIX/display ]] && break; sleep 0.05; done
    exec 3>&-
    if [[ ! -s $WINEPREFIX/display ]]; then kill $xvfb 2>/dev/null; echo "Xvfb did not start" >&2; exit 77; fi
    export DISPLAY=:$(head -n1 "$WINEPREFIX/display")
    "$WINE" wineboot --init >/dev/null 2>&1
    if ((RUN_WINE)); then "$WINE" "$@"; else "$@"; fi
    status=$?
    "${WINE%/*}/wineserver64" -k 2>/dev/null || wineserver -k 2>/dev/null
    kill $xvfb 2>/dev/null
    wait $xvfb 2>/dev/null
    exit $status' wine-gui-run "$@"
