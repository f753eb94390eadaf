# Sourced, not run: the Wine set-up that the scripts running Windows programs
# share (tools/wine-run.sh, tools/wine-gui-run.sh,
# tests/lab/wine-window-lab-check.sh).
#
#   wine_set_up NAME ARGC [xvfb]
#                         what the two runners do first: without arguments
#                         (ARGC 0) prints the script's usage and exits 2;
#                         exits 77 when Wine (with xvfb: or Xvfb) or a network
#                         namespace is missing; otherwise sets namespace and
#                         makes the prefix, removed when the script exits
#   wine_find             sets wine and wineserver (Debian's wine64 and
#                         wineserver64); false when one of them is missing
#   wine_own_namespace    sets the array namespace to the command that starts
#                         a program in a fresh network namespace holding
#                         nothing but loopback; false when none can be made
#   wine_make_prefix      makes a fresh, empty Wine prefix in a temporary
#                         folder and exports it with Wine's quiet settings
#                         (WINEPREFIX, WINEDEBUG, WINEDLLOVERRIDES, WINE,
#                         WINESERVER); the caller removes "$prefix"
#   wine_start_xvfb FILE  starts Xvfb on a free display, its number written to
#                         FILE; sets xvfb_pid and exports DISPLAY; false when
#                         it did not start
#   wine_stop_xvfb        ends that Xvfb
#   wine_boot             inside the namespace: makes the prefix
#   wine_unmanaged_windows
#                         lets Wine keep its windows to itself instead of
#                         handing them to a window manager
#   wine_run_and_end [--shell] PROGRAM ARGS...
#                         runs PROGRAM under Wine (with --shell: as it is,
#                         Wine at hand as "$WINE"), then ends the prefix's
#                         wineserver; returns PROGRAM's status

wine_set_up() {
    local name=$1 argc=$2 need_xvfb=${3:-}
    if ((argc < 1)); then
        # The usage is the script's leading comment.
        sed -n '2,/^set -uo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//' >&2
        exit 2
    fi
    if ! wine_find || { [[ -n $need_xvfb ]] && ! command -v Xvfb >/dev/null; }; then
        echo "$name: wine64${need_xvfb:+ or Xvfb} is not installed (tools/install-deps.sh)" >&2
        exit 77
    fi
    if ! wine_own_namespace; then
        echo "$name: no network namespace can be made here" >&2
        exit 77
    fi
    wine_make_prefix || exit 1
    trap 'rm -rf "$prefix"' EXIT
}

wine_find() {
    wine=$(command -v wine64 || true)
    [[ -n $wine ]] || wine=/usr/lib/wine/wine64
    wineserver=$(command -v wineserver64 || true)
    [[ -n $wineserver ]] || wineserver=/usr/lib/wine/wineserver64
    [[ -x $wine && -x $wineserver ]]
}

wine_own_namespace() {
    namespace=(unshare --net)
    ((EUID == 0)) || namespace=(unshare --map-root-user --net)
    "${namespace[@]}" true 2>/dev/null
}

wine_make_prefix() {
    prefix=$(mktemp -d "${TMPDIR:-/tmp}/qamo-wine.XXXXXX") || return 1
    export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINE=$wine WINESERVER=$wineserver
}

wine_start_xvfb() {
    local display_file=$1
    exec {xvfb_fd}>"$display_file"
    Xvfb -displayfd "$xvfb_fd" -nolisten tcp -screen 0 1280x800x24 >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 1 600); do [[ -s $display_file ]] && break; sleep 0.05; done
    exec {xvfb_fd}>&-
    if [[ ! -s $display_file ]]; then
        wine_stop_xvfb
        return 1
    fi
    export DISPLAY=:$(head -n1 "$display_file")
}

wine_stop_xvfb() {
    [[ -n ${xvfb_pid:-} ]] || return 0
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=""
}

wine_boot() {
    # Quietly: the first start of a prefix takes about 6 s.
    "$WINE" wineboot --init >/dev/null 2>&1
}

wine_unmanaged_windows() {
    # With no window manager on the display, Wine waits for one in vain
    # each time a managed window closes: about 2 s a window.
    "$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
}

wine_run_and_end() {
    local as_is=0 status
    if [[ $1 == --shell ]]; then
        as_is=1
        shift
    fi
    if ((as_is)); then "$@"; else "$WINE" "$@"; fi
    status=$?
    "$WINESERVER" -k 2>/dev/null
    return $status
}
