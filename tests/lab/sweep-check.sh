#!/usr/bin/env bash
# Compares the parallel searches with the one-at-a-time searches in the lab:
# the protocol lines of qamo-ip scan and free, with and without --parallel,
# must be identical; and a parallel scan of the "hm" host's range (lab.sh
# --many-hosts) must find every one of its addresses with its MAC.
#
#   tests/lab/with-lab.sh --demo --many-hosts 250 -- tests/lab/sweep-check.sh build/app/qamo-ip
#   tests/lab/with-lab.sh --ping-group -- tests/lab/sweep-check.sh build/app/qamo-ip --quick
#
# --quick compares small ranges only (the whole /24 one address at a time
# takes two minutes). Exit status 0 when everything matches, 1 otherwise.
set -uo pipefail

qamo_ip=${1:?path of qamo-ip}
quick=0
[[ ${2:-} == --quick ]] && quick=1
own_namespace=$(ip netns identify $$ 2>/dev/null || true)
if [[ -z ${QAMO_LAB_PC_NS:-} || $own_namespace != "$QAMO_LAB_PC_NS" ]]; then
    echo "sweep-check.sh: not inside a lab's PC namespace; nothing sent" >&2
    exit 2
fi

failed=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Lets the ARP resolutions of the last run end: a request to an address
# whose earlier resolution fails while the request waits gets "host
# unreachable" at once (-1) instead of its time-out, in either mode.
settle() { sleep 3.5; }

# same NAME ARGS...: the protocol lines (all but the first, which holds the
# time) of the command with and without --parallel.
same() {
    local name=$1
    shift
    settle
    "$qamo_ip" "$@" >"$work/$name.one" 2>"$work/$name.err" || { echo "FAIL $name: $(cat "$work/$name.err")"; failed=1; return; }
    settle
    "$qamo_ip" "$@" --parallel >"$work/$name.par" 2>"$work/$name.err" || { echo "FAIL $name --parallel: $(cat "$work/$name.err")"; failed=1; return; }
    if diff <(tail -n +2 "$work/$name.one") <(tail -n +2 "$work/$name.par") >"$work/$name.diff"; then
        echo "ok   $name: $(grep -c $'^[01]\t' "$work/$name.one") lines the same"
    else
        echo "FAIL $name: the lines differ"
        cat "$work/$name.diff"
        failed=1
    fi
}

if ((quick)); then
    same "scan .1-.40" scan 192.168.1.1 192.168.1.40 --names --service
else
    same "scan .1-.254" scan 192.168.1.1 192.168.1.254 --names --service
fi
same "free 5" free 5 --names --service
((quick)) || same "free 30" free 30
# (The ICMP errors of a router are not compared here: it sends them at a
# limited rate, so which request gets one depends on timing in either mode.
# LabSweep in tests/net checks that they are matched.)

if [[ -n ${QAMO_LAB_MANY_COUNT:-} ]]; then
    # The answering addresses of the hm host inside 10.20.0.1-10.20.3.254.
    expected=$(for ((i = 0; i < QAMO_LAB_MANY_COUNT; i++)); do
        n=$((4 * i))
        ((n < 4 * 254)) && echo "10.20.$((n / 254)).$((n % 254 + 1))"
    done | sort)
    settle
    "$qamo_ip" scan 10.20.0.1 10.20.3.254 --parallel --names --service --show reachable >"$work/many" 2>&1
    found=$(awk -F'\t' '$1 == 1 {print $3}' "$work/many" | sort)
    mac=${QAMO_LAB_MANY_MAC^^}
    without_mac=$(awk -F'\t' -v mac="$mac" '$1 == 1 && $4 != mac' "$work/many")
    if [[ $found == "$expected" && -z $without_mac ]]; then
        echo "ok   1016 addresses: all $(wc -l <<<"$found") answering hosts with their MAC"
    else
        echo "FAIL 1016 addresses: $(wc -l <<<"$found") of $(wc -l <<<"$expected") answering hosts found"
        diff <(echo "$expected") <(echo "$found") | head -20
        [[ -z $without_mac ]] || { echo "without their MAC:"; head -20 <<<"$without_mac"; }
        failed=1
    fi
fi
exit $failed
