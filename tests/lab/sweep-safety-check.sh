#!/usr/bin/env bash
# What the parallel sweep must not be fooled by, in a lab built with
#
#   tests/lab/with-lab.sh --many-hosts 250 --forger --neighbour-load 700 -- \
#       tests/lab/sweep-safety-check.sh build/app/qamo-ip
#
#  - a full neighbour table: while namespace "nl" keeps about 700 fresh
#    entries of the machine's table busy, a parallel scan of the /24 and of
#    4,096 addresses finds every answering host (this PC included), or ends
#    with exit status 1 and a message naming the neighbour table (never a
#    host silently free);
#  - a forged "host unreachable" from a third address (the forger at
#    192.168.1.80) changes no result, one at a time or parallel;
#  - the host that ignores echo (192.168.1.50) is reported as answering ARP
#    only: arpOnly in JSON and CSV, and the free search names it on standard
#    error.
# Exit status 0 when everything holds, 1 otherwise, 2 outside a lab.
set -uo pipefail

qamo_ip=${1:?path of qamo-ip}
own_namespace=$(ip netns identify $$ 2>/dev/null || true)
if [[ -z ${QAMO_LAB_PC_NS:-} || $own_namespace != "$QAMO_LAB_PC_NS" || -z ${QAMO_LAB_FORGED:-} ||
    -z ${QAMO_LAB_NEIGHBOUR_LOAD:-} || ${QAMO_LAB_MANY_COUNT:-0} -lt 250 ]]; then
    echo "sweep-safety-check.sh: needs a lab with --many-hosts 250 --forger --neighbour-load N; nothing sent" >&2
    exit 2
fi

failed=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL $*"
    failed=1
}

# found FILE: the reachable addresses of a protocol, sorted.
found() { awk -F'\t' '$1 == 1 {print $3}' "$1" | sort; }

# under_load KEY NAME EXPECTED ARGS...: a parallel scan while the table is busy.
under_load() {
    local key=$1 name=$2 expected=$3
    shift 3
    "$qamo_ip" scan "$@" --parallel --show reachable >"$work/$key" 2>"$work/$key.err"
    local status=$?
    local hosts
    hosts=$(found "$work/$key")
    if ((status == 0)) && [[ $hosts == "$expected" ]]; then
        echo "ok   $name under load: all $(wc -l <<<"$expected") answering hosts"
    elif ((status == 1)) && grep -q Nachbartabelle "$work/$key.err" &&
        [[ -z $(comm -13 <(echo "$expected") <(echo "$hosts")) ]]; then
        echo "ok   $name under load: said it could not ask every address: $(head -c 200 "$work/$key.err")"
    else
        fail "$name under load: exit $status, $(wc -l <<<"$hosts") of $(wc -l <<<"$expected") hosts"
        diff <(echo "$expected") <(echo "$hosts") | head -10
        head -5 "$work/$key.err"
    fi
}

# How busy the table is (printed only: the load's rounds are not timed).
load_ns=${QAMO_LAB_PC_NS%-pc}-nl
echo "info neighbour entries of the load namespace: $(ip -n "$load_ns" neigh 2>/dev/null | wc -l)"
lan=$(printf '%s\n' 192.168.1.1 192.168.1.10 192.168.1.20 192.168.1.30 192.168.1.31 192.168.1.40 192.168.1.80 \
    192.168.1.254 | sort)
under_load lan "scan of the /24" "$lan" 192.168.1.1 192.168.1.254
many=$(for ((i = 0; i < QAMO_LAB_MANY_COUNT; i++)); do
    n=$((4 * i))
    ((n < 4096)) && echo "10.20.$((n / 254)).$((n % 254 + 1))"
done | sort)
under_load many "scan of 4,096 addresses" "$many" 10.20.0.1 10.20.16.32

# The forger: reachable in both modes.
for mode in "" --parallel; do
    "$qamo_ip" scan "$QAMO_LAB_FORGED" "$QAMO_LAB_FORGED" $mode --show reachable,free >"$work/forged" 2>&1
    if [[ $(found "$work/forged") == "$QAMO_LAB_FORGED" ]]; then
        echo "ok   forged unreachable ignored ${mode:-(one at a time)}"
    else
        fail "forged unreachable ${mode:-(one at a time)}: $(tail -n +2 "$work/forged")"
    fi
done

# Answers ARP, not echo: free, and said so.
no_echo=$QAMO_LAB_NO_ECHO_HOST
"$qamo_ip" scan "$no_echo" "$no_echo" --parallel --format json >"$work/json" 2>&1
grep -q '"arpOnly": *true' "$work/json" && echo "ok   arpOnly in JSON" || fail "no arpOnly in JSON: $(cat "$work/json")"
"$qamo_ip" scan "$no_echo" "$no_echo" --parallel --format csv >"$work/csv" 2>&1
arp_only_of() {
    tr -d '\r' | awk -F, -v ip="$1" 'NR == 1 { for (i = 1; i <= NF; i++) column[$i] = i; next }
                                    $1 == ip { print $column["reachable"] "," $column["arp_only"] }'
}
[[ $(arp_only_of "$no_echo" <"$work/csv") == "0,1" ]] && echo "ok   arp_only in CSV" || fail "CSV: $(cat "$work/csv")"
base=${no_echo%.*}.$((${no_echo##*.} - 1))
"$qamo_ip" free 1 --base "$base" --parallel >"$work/free" 2>"$work/free.err"
if grep -q "$no_echo.*ARP" "$work/free.err"; then
    echo "ok   the free search names $no_echo as answering ARP"
else
    fail "free search: $(cat "$work/free.err") / $(tail -n +2 "$work/free")"
fi
exit $failed
