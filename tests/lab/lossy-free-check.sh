#!/usr/bin/env bash
# On a switch that drops frames at random, no address in use is ever offered
# as free: the free search in both modes, at several loss levels, against
# what the lab knows is in use (the busy LAN's hosts, the router, the lab's
# hosts, and h50, which answers ARP but drops echo). The parallel range scan
# must find every answering host at 0 % and 10 % loss; at 25 % it says how
# many it found. Runs only inside a lab built with --busy-lan:
#
#   tests/lab/with-lab.sh --busy-lan 115 --listener build/tools/qamo-lab-listen \
#       -- tests/lab/lossy-free-check.sh build/app/qamo-ip
#
# LEVELS: the loss levels in percent ("0 10 25").
set -uo pipefail

qamo_ip=${1:?path of qamo-ip}
levels=${LEVELS:-0 10 25}
lab=$(cd "$(dirname "$0")" && pwd)/lab.sh
own_namespace=$(ip netns identify $$ 2>/dev/null || true)
if [[ -z ${QAMO_LAB_PC_NS:-} || $own_namespace != "$QAMO_LAB_PC_NS" ]]; then
    echo "lossy-free-check: runs only inside a lab (tests/lab/with-lab.sh); nothing sent" >&2
    exit 2
fi
if [[ ${QAMO_LAB_BUSY_COUNT:-0} -lt 100 ]]; then
    echo "lossy-free-check: runs only in a lab with --busy-lan 100 or more" >&2
    exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"; "$lab" loss "$QAMO_LAB_ID" 0 2>/dev/null' EXIT
status=0
fail() {
    echo "FAIL $*" >&2
    status=1
}

answering=$work/answering
{
    for octet in 1 10 30 31 40 254; do echo "192.168.1.$octet"; done
    for ((i = 0; i < QAMO_LAB_BUSY_COUNT; i++)); do echo "192.168.1.$((100 + i))"; done
} | sort >"$answering"
in_use=$work/in-use
{ cat "$answering"; echo 192.168.1.50; } | sort >"$in_use"

# The addresses a CSV report offers as free: not reachable, not answering
# ARP, not unknown (columns by the header's names).
offered_free() {
    tr -d '\r' | awk -F, 'NR == 1 { for (i = 1; i <= NF; i++) column[$i] = i; next }
        $column["reachable"] == "0" && $column["arp_only"] == "0" && $column["unknown"] == "0" { print $1 }' | sort
}
answering_in_scan() { tr -d '\r' | awk -F, 'NR > 1 && $2 == "1" { print $1 }' | sort; }

for level in $levels; do
    "$lab" loss "$QAMO_LAB_ID" "$level"
    ip neigh flush all

    "$qamo_ip" scan 192.168.1.1 192.168.1.254 --parallel --format csv >"$work/scan" 2>"$work/scan.err"
    found=$(answering_in_scan <"$work/scan" | comm -12 - "$answering" | wc -l)
    total=$(wc -l <"$answering")
    if ((level <= 10 && found != total)); then
        fail "$level % loss: the parallel scan found $found of $total answering hosts"
    else
        echo "ok   $level % loss: the parallel scan found $found of $total answering hosts"
    fi

    # Across the busy LAN: .96-.99 free, .100 on taken, then free again.
    for mode in parallel one-at-a-time; do
        ip neigh flush all
        if [[ $mode == parallel ]]; then
            "$qamo_ip" free 40 --base 192.168.1.95 --parallel --format csv >"$work/free" 2>"$work/free.err"
        else
            "$qamo_ip" free 8 --base 192.168.1.95 --format csv >"$work/free" 2>"$work/free.err"
        fi
        offered=$(offered_free <"$work/free" | wc -l)
        taken=$(offered_free <"$work/free" | comm -12 - "$in_use")
        if [[ -n $taken ]]; then
            fail "$level % loss, free search ($mode): addresses in use offered as free: $(echo $taken)"
        else
            echo "ok   $level % loss, free search ($mode): $offered offered, none of them in use"
        fi
    done
done
exit "$status"
