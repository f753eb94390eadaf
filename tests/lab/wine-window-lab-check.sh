#!/usr/bin/env bash
# The Windows window under Wine in the demo LAN, against the Linux qamo-ip in
# the same LAN: a range scan 192.168.1.1-40 with names and the service test
# must fill the list with the rows the Linux tool finds (the Linux window
# shows the protocol's rows), each drawn in the colour its row rules give;
# the same scan with "Parallel suchen (schnell)" ticked must give the same
# rows in the same colours and end with the sweep's summary; and the server
# test must show the texts of "qamo-ip servers". Runs inside the demo LAN
# only:
#
#   tests/lab/with-lab.sh --demo -- tests/lab/wine-window-lab-check.sh \
#       build-windows/tests/windows/qamo-ip-window-lab.exe build/app/qamo-ip [PICTURE_DIR]
#
# With PICTURE_DIR it also leaves windows-main-window.png and
# windows-help-window.png there. Xvfb, wineserver and every Wine process of
# the prefix are started here, in the lab's PC namespace, and checked to be
# there before the first probe. Exit status 0 when everything matches, 1
# otherwise (with a diff), 2 outside the lab, 77 without Wine or Xvfb.
set -uo pipefail

exe=${1:?qamo-ip-window-lab.exe}
linux=${2:?the Linux qamo-ip}
pictures=${3:-}
here=$(dirname "$(readlink -f "$0")")
source "$here/wine-lab-namespace.sh"
source "$here/../../tools/wine-prefix.sh"
wine_lab_require_pc_namespace wine-window-lab-check.sh
if ! wine_find || ! command -v Xvfb >/dev/null; then
    echo "wine-window-lab-check.sh: wine64 or Xvfb is not installed" >&2
    exit 77
fi

out=$(mktemp -d)
wine_make_prefix || exit 1
export LC_ALL=C.UTF-8
unset WAYLAND_DISPLAY
server_pid="" window_pid=""
cleanup() {
    [[ -z $window_pid ]] || kill "$window_pid" 2>/dev/null
    "$wineserver" -k 2>/dev/null
    [[ -z $server_pid ]] || wait "$server_pid" 2>/dev/null
    wine_stop_xvfb
    rm -rf "$prefix" "$out"
}
trap cleanup EXIT

if ! wine_start_xvfb "$out/display"; then
    echo "wine-window-lab-check.sh: Xvfb did not start" >&2
    exit 77
fi

wine_lab_start_server wine-window-lab-check.sh

shots=""
if [[ -n $pictures ]]; then
    shots=$out/shots
    mkdir -p "$shots" "$pictures"
fi
"$wine" "$exe" 192.168.1.1 192.168.1.40 ${shots:+"Z:$shots"} \
    >"$out/window.txt" 2>"$out/window.err" &
window_pid=$!
if [[ -n $shots ]]; then
    for name in main help; do
        for _ in $(seq 1 3000); do [[ -e $shots/$name.ready ]] || ! kill -0 "$window_pid" 2>/dev/null && break; sleep 0.1; done
        if [[ ! -e $shots/$name.ready ]]; then echo "wine-window-lab-check.sh: no $name window to take" >&2; break; fi
        read -r w h x y <"$shots/$name.ready"
        import -window root -crop "${w}x${h}+${x}+${y}" +repage "$pictures/windows-$name-window.png"
        touch "$shots/$name.taken"
    done
fi
wait "$window_pid"
window_status=$?
window_pid=""
tr -d '\r' <"$out/window.txt" >"$out/window.lf"
if ((window_status != 0)); then
    echo "wine-window-lab-check.sh: the window program ended with $window_status" >&2
    cat "$out/window.err" >&2
    exit 1
fi

status=0
# EXPECTED ACTUAL DIFFERS MATCHES: says MATCHES when the two files are the
# same and not empty; otherwise says DIFFERS with the difference.
expect_same() {
    if [[ -s $2 ]] && cmp -s "$1" "$2"; then
        echo "wine-window-lab-check.sh: $4"
    else
        echo "wine-window-lab-check.sh: $3:" >&2
        diff "$1" "$2" >&2
        status=1
    fi
}
# The rows: P S IP MAC NAME, as the Linux tool lists them (reachable and free).
"$linux" scan 192.168.1.1 192.168.1.40 --names --service --show reachable,free 2>/dev/null |
    sed -n '/^Aktiv\t/,$p' | tail -n +2 | tr -d '\r' | sed 's/\t*$//' >"$out/rows.linux"
grep '^row' "$out/window.lf" | cut -f2-6 | sed 's/\t*$//' >"$out/rows.windows"
expect_same "$out/rows.linux" "$out/rows.windows" "the window's rows differ from the Linux tool's" \
    "$(wc -l <"$out/rows.windows") rows as on Linux"
# Each row in its colour: free, occupied, device, device or host with the
# control service.
wrong=$(grep '^row' "$out/window.lf" | awk -F'\t' '{
    mac = toupper($5)
    if ($2 == "0") want = "#DCFFDC"
    else if ($3 == "1") want = "#80FFFF"
    else if (index(mac, "02:3A:7D") == 1) want = "#FFFFDC"
    else want = "#FFDCDC"
    if ($7 != want) print $4 " is " $7 ", not " want }')
if [[ -n $wrong ]]; then
    echo "wine-window-lab-check.sh: rows in the wrong colour:" >&2
    echo "$wrong" >&2
    status=1
else
    echo "wine-window-lab-check.sh: every row in its colour"
fi
# The same scan with "Parallel suchen (schnell)" ticked: the same rows in the
# same colours, and the sweep's summary in the status line.
grep '^row' "$out/window.lf" | cut -f2- >"$out/rows.one"
grep '^parallel-row' "$out/window.lf" | cut -f2- >"$out/rows.parallel"
expect_same "$out/rows.one" "$out/rows.parallel" "the parallel scan's rows differ from the one-at-a-time scan's" \
    "parallel scan: the same $(wc -l <"$out/rows.parallel") rows in the same colours"
summary=$(grep '^status' "$out/window.lf" | cut -f2)
total=$(wc -l <"$out/rows.parallel")
reachable=$(awk -F'\t' '$1 == "1"' "$out/rows.parallel" | wc -l)
if [[ ! $summary =~ ^$total\ Adressen\ in\ [0-9]+,[0-9]\ s:\ $reachable\ erreichbar$ ]]; then
    echo "wine-window-lab-check.sh: the status line after the parallel scan says \"$summary\"," \
        "not the sweep's summary with $reachable reachable" >&2
    status=1
else
    echo "wine-window-lab-check.sh: status line: $summary"
fi
# The server fields show what "qamo-ip servers" prints.
"$linux" servers --profile Public 2>/dev/null | tr -d '\r' >"$out/servers.linux"
grep '^field' "$out/window.lf" | cut -f3 >"$out/servers.windows"
expect_same "$out/servers.linux" "$out/servers.windows" "the server fields differ from the Linux tool's texts" \
    "server fields: $(paste -sd'|' "$out/servers.windows")"
exit $status
