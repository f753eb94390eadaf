#!/usr/bin/env bash
# The Windows window under Wine in the demo LAN, against the Linux qamo-ip in
# the same LAN: a range scan 192.168.1.1-40 with names and the service test
# must fill the list with the rows the Linux tool finds (the Linux window
# shows the protocol's rows), each drawn in the colour its row rules give,
# and the server test must show the texts of "qamo-ip servers". Runs inside
# the demo LAN only:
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
if [[ ${QAMO_LAB_DEMO:-0} != 1 ]]; then
    echo "wine-window-lab-check.sh: runs only inside the demo LAN (with-lab.sh --demo)" >&2
    exit 2
fi
lab_ns_inode=$(stat -L -c %i "/run/netns/${QAMO_LAB_PC_NS:-none}" 2>/dev/null)
if [[ -z $lab_ns_inode || $lab_ns_inode != "$(stat -L -c %i /proc/self/ns/net)" ]]; then
    echo "wine-window-lab-check.sh: not inside the demo LAN's PC namespace; nothing started" >&2
    exit 2
fi
wine=$(command -v wine64 || true)
[[ -n $wine ]] || wine=/usr/lib/wine/wine64
wineserver=$(command -v wineserver64 || true)
[[ -n $wineserver ]] || wineserver=/usr/lib/wine/wineserver64
if [[ ! -x $wine || ! -x $wineserver ]] || ! command -v Xvfb >/dev/null; then
    echo "wine-window-lab-check.sh: wine64 or Xvfb is not installed" >&2
    exit 77
fi

prefix=$(mktemp -d "${TMPDIR:-/tmp}/qamo-wine-lab.XXXXXX")
out=$(mktemp -d)
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8
unset WAYLAND_DISPLAY
server_pid="" xvfb_pid="" window_pid=""
cleanup() {
    [[ -z $window_pid ]] || kill "$window_pid" 2>/dev/null
    "$wineserver" -k 2>/dev/null
    [[ -z $server_pid ]] || wait "$server_pid" 2>/dev/null
    [[ -z $xvfb_pid ]] || { kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; }
    rm -rf "$prefix" "$out"
}
trap cleanup EXIT

exec 3>"$out/display"
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x800x24 >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 600); do [[ -s $out/display ]] && break; sleep 0.05; done
exec 3>&-
[[ -s $out/display ]] || { echo "wine-window-lab-check.sh: Xvfb did not start" >&2; exit 77; }
export DISPLAY=:$(head -n1 "$out/display")

# wineserver first, so that its pid is ours to check; everything Wine starts
# for the prefix connects to it.
"$wineserver" --foreground --persistent &
server_pid=$!
"$wine" wineboot --init >/dev/null 2>&1
stray=""
for environ in /proc/[0-9]*/environ; do
    pid=${environ#/proc/}
    pid=${pid%/environ}
    { tr '\0' '\n' <"$environ"; } 2>/dev/null | grep -qx "WINEPREFIX=$prefix" || continue
    [[ $(stat -L -c %i "/proc/$pid/ns/net" 2>/dev/null) == "$lab_ns_inode" ]] || stray+=" $pid"
done
if [[ $(stat -L -c %i "/proc/$server_pid/ns/net" 2>/dev/null) != "$lab_ns_inode" || -n $stray ]]; then
    echo "wine-window-lab-check.sh: a Wine process is outside the lab (wineserver $server_pid,${stray:- none else}); nothing sent" >&2
    exit 1
fi
echo "wine-window-lab-check.sh: wineserver $server_pid and every process of the prefix are in the lab's namespace"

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
# The rows: P S IP MAC NAME, as the Linux tool lists them (reachable and free).
"$linux" scan 192.168.1.1 192.168.1.40 --names --service --show reachable,free 2>/dev/null |
    sed -n '/^Aktiv\t/,$p' | tail -n +2 | tr -d '\r' | sed 's/\t*$//' >"$out/rows.linux"
grep '^row' "$out/window.lf" | cut -f2-6 | sed 's/\t*$//' >"$out/rows.windows"
if ! cmp -s "$out/rows.linux" "$out/rows.windows"; then
    echo "wine-window-lab-check.sh: the window's rows differ from the Linux tool's:" >&2
    diff "$out/rows.linux" "$out/rows.windows" >&2
    status=1
else
    echo "wine-window-lab-check.sh: $(wc -l <"$out/rows.windows") rows as on Linux"
fi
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
# The server fields show what "qamo-ip servers" prints.
"$linux" servers --profile Public 2>/dev/null | tr -d '\r' >"$out/servers.linux"
grep '^field' "$out/window.lf" | cut -f3 >"$out/servers.windows"
if ! cmp -s "$out/servers.linux" "$out/servers.windows"; then
    echo "wine-window-lab-check.sh: the server fields differ from the Linux tool's texts:" >&2
    diff "$out/servers.linux" "$out/servers.windows" >&2
    status=1
else
    echo "wine-window-lab-check.sh: server fields: $(paste -sd'|' "$out/servers.windows")"
fi
exit $status
