#!/usr/bin/env bash
# The watch in the lab: while "qamo-ip watch" runs in the PC namespace, the
# newcomer (a maker device with an address outside the LAN's network) comes
# up and announces itself (gratuitous ARP, then a DHCP DISCOVER with a host
# name); a device claims the address of a known host; a host leaves. Checks
# the lines the command prints, and that qamo-ip itself holds no packet or
# raw socket while it watches (the helper listens for it).
#
#   tests/lab/with-lab.sh --newcomer -- tests/lab/watch-check.sh build/app/qamo-ip
#
# Exit status 0 when all checks hold, 1 otherwise.
set -euo pipefail

qamo_ip=${1:-qamo-ip}
here=$(cd "$(dirname "$0")" && pwd)
own_namespace=$(ip netns identify $$ 2>/dev/null || true)
if [[ -z ${QAMO_LAB_PC_NS:-} || $own_namespace != "$QAMO_LAB_PC_NS" ]]; then
    echo "watch-check.sh: not inside a lab's PC namespace; nothing watched" >&2
    exit 2
fi

work=$(mktemp -d)
watcher=""
cleanup() {
    [[ -n $watcher ]] && kill -INT "$watcher" 2>/dev/null && wait "$watcher" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
status=0
fail() {
    echo "watch-check.sh: $*" >&2
    status=1
}

# wait_for SECONDS PATTERN: true once the output holds a line matching the
# extended regular expression.
wait_for() {
    local deadline=$((SECONDS + $1))
    while ((SECONDS < deadline)); do
        grep -Eq "$2" "$work/out" && return 0
        sleep 0.1
    done
    return 1
}

# The PC's LAN .1-.60, a sweep every 2 s.
"$qamo_ip" watch 192.168.1.1 192.168.1.60 --interval 2 >"$work/out" 2>"$work/err" &
watcher=$!
wait_for 15 $'^[0-9:]+\tneu\t192\\.168\\.1\\.10\t02:10:00:00:00:10\t' ||
    fail "the first sweep did not report 192.168.1.10 as new"
grep -q "höre mit" "$work/err" || fail "the watch does not listen: $(cat "$work/err")"

# qamo-ip itself holds no packet or raw socket: the helper listens.
packet_inodes=$(awk 'NR > 1 { print $9 }' /proc/net/packet)
raw_inodes=$(awk 'NR > 1 { print $10 }' /proc/net/raw)
held=$(find "/proc/$watcher/fd" -type l -printf '%l\n' 2>/dev/null | sed -n 's/^socket:\[\([0-9]*\)\]$/\1/p')
for inode in $held; do
    if printf '%s\n%s\n' "$packet_inodes" "$raw_inodes" | grep -qx "$inode"; then
        fail "qamo-ip holds a packet or raw socket (inode $inode) while it watches"
    fi
done

# The newcomer comes up and announces 192.168.77.9, outside the LAN.
"$here/lab.sh" host-link "$QAMO_LAB_ID" 77 up
start=$SECONDS
"$here/lab.sh" announce "$QAMO_LAB_ID" -- eth0 02:3a:7d:00:00:77 192.168.77.9 kamera-77
if wait_for 2 $'\t192\\.168\\.77\\.9\t02:3A:7D:00:00:77\t.*\tGerät\tkamera-77\t.*außerhalb'; then
    echo "watch-check.sh: the newcomer was printed after $((SECONDS - start)) s or less"
else
    fail "the newcomer with its name and \"außerhalb\" was not printed within 2 s"
fi
grep -q "02:3A:7D:00:00:77 meldet sich mit 192.168.77.9, außerhalb der Netze dieses PCs" "$work/err" ||
    fail "no sentence on standard error for the device outside the network"

# The newcomer now claims 192.168.1.10, which h10 uses: a conflict.
"$here/lab.sh" announce "$QAMO_LAB_ID" -- eth0 02:3a:7d:00:00:77 192.168.1.10
wait_for 2 $'\t192\\.168\\.1\\.10\t02:3A:7D:00:00:77\t.*möglicher Adresskonflikt: 192\\.168\\.1\\.10 wird auch von 02:10:00:00:00:10 benutzt' ||
    fail "a second MAC claiming 192.168.1.10 was not reported as a conflict"

# h40 leaves: gone after the next sweep.
"$here/lab.sh" host-link "$QAMO_LAB_ID" 40 down
wait_for 8 $'^[0-9:]+\tweg\t192\\.168\\.1\\.40\t02:10:00:00:00:40\t' ||
    fail "192.168.1.40 was not reported gone after its link went down"
"$here/lab.sh" host-link "$QAMO_LAB_ID" 40 up

kill -INT "$watcher"
watch_status=0
wait "$watcher" || watch_status=$?
watcher=""
[[ $watch_status == 0 ]] || fail "Ctrl-C ended the watch with status $watch_status instead of 0"
((status)) && { echo "--- output:" >&2; cat "$work/out" "$work/err" >&2; }
((status)) || echo "watch-check.sh: newcomer outside the network, conflict and a host gone all reported"
exit $status
