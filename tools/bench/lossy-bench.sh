#!/usr/bin/env bash
# Lossy-link benchmark: the parallel range scan beside fping, nmap -sn and
# arp-scan on a /24 whose switch drops frames at random, at several loss
# levels, in one lab run. Prints a table of the answering hosts each tool
# found (of those that answer echo) and its wall time. Runs only inside a lab
# with a busy LAN:
#
#   tools/bench/install-bench-deps.sh      # fping, nmap, arp-scan (once)
#   tests/lab/with-lab.sh --busy-lan 115 -- tools/bench/lossy-bench.sh build/app/qamo-ip
#
# 121 addresses of 192.168.1.0/24 answer echo then (the router, h10, h30,
# h31, h40, r2 and 115 on the "hb" host); h50 answers ARP only. The loss is
# changed between the levels with "lab.sh loss" (an nftables rule on the
# bridge, both directions). The neighbour table of the PC namespace is
# flushed before each run.
#
# Environment: LEVELS ("0 3 10 25", percent), ROUNDS (3), ONE_AT_A_TIME (1:
# at 0 % loss also the one-at-a-time scan, about a minute, and whether its
# rows equal the parallel scan's).
#
# With a lab built with --flat16 5000 instead (FLAT=1): the flat /16 once,
# qamo-ip only, at 0 % loss; prints time and hosts found.
set -uo pipefail

qamo_ip=${1:?path of qamo-ip}
levels=${LEVELS:-0 3 10 25}
rounds=${ROUNDS:-3}
one_at_a_time=${ONE_AT_A_TIME:-1}
here=$(cd "$(dirname "$0")" && pwd)
lab=$here/../../tests/lab/lab.sh
own_namespace=$(ip netns identify $$ 2>/dev/null || true)
if [[ -z ${QAMO_LAB_PC_NS:-} || $own_namespace != "$QAMO_LAB_PC_NS" ]]; then
    echo "lossy-bench: runs only inside a lab (tests/lab/with-lab.sh); nothing sent" >&2
    exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"; "$lab" loss "$QAMO_LAB_ID" 0 2>/dev/null' EXIT

# milliseconds since the epoch
now_ms() { echo $(($(date +%s%N) / 1000000)); }

if ((${FLAT:-0})); then
    [[ -n ${QAMO_LAB_FLAT_COUNT:-} ]] || { echo "lossy-bench: FLAT=1 needs a lab with --flat16" >&2; exit 2; }
    ip neigh flush all
    start=$(now_ms)
    "$qamo_ip" scan 10.30.0.1 10.30.255.253 --parallel >"$work/flat" 2>"$work/flat.err"
    end=$(now_ms)
    found=$(grep -cP '^1\t(?!10\.30\.255\.254\t)' "$work/flat")
    # The range scan leaves out addresses ending in .0 and .255 (as one at a
    # time): of the lab's answering addresses it asks the others.
    scanned=0
    for ((i = 0; i < QAMO_LAB_FLAT_COUNT; i++)); do
        offset=$((1 + QAMO_LAB_FLAT_STEP * i))
        ((offset % 256 != 0 && offset % 256 != 255 && offset / 256 != 255)) && ((scanned++))
    done
    printf '| flat /16, %d answering | qamo-ip scan --parallel | %d.%02d s | %d/%d |\n' "$QAMO_LAB_FLAT_COUNT" \
        $(((end - start) / 1000)) $(((end - start) % 1000 / 10)) "$found" "$scanned"
    grep -i verlor "$work/flat.err" >&2
    exit 0
fi

if [[ ${QAMO_LAB_BUSY_COUNT:-0} -lt 100 ]]; then
    echo "lossy-bench: runs only in a lab with --busy-lan 100 or more" >&2
    exit 2
fi
for tool in fping nmap arp-scan; do
    command -v "$tool" >/dev/null || { echo "lossy-bench: $tool missing (tools/bench/install-bench-deps.sh)" >&2; exit 2; }
done

# The addresses that answer echo.
expected=$work/expected
{
    for octet in 1 10 30 31 40 254; do echo "192.168.1.$octet"; done
    for ((i = 0; i < QAMO_LAB_BUSY_COUNT; i++)); do echo "192.168.1.$((100 + i))"; done
} | sort >"$expected"
total=$(wc -l <"$expected")

# Each tool's answering addresses, one a line, from its own output.
addresses_qamo() { grep -P '^1\t' | cut -f3; }
addresses_fping() { cat; }
addresses_nmap() { sed -n 's/^Nmap scan report for \([0-9.]*\)$/\1/p'; }
addresses_arp_scan() { grep -oP '^[0-9.]+(?=\t)'; }

# run LEVEL KEY PARSER COMMAND...: one timed run; appends "ms found" to KEY's file.
run() {
    local level=$1 key=$2 parser=$3
    shift 3
    ip neigh flush all 2>/dev/null
    sleep 0.5
    local start end found
    start=$(now_ms)
    "$@" >"$work/out" 2>"$work/err"
    end=$(now_ms)
    found=$($parser <"$work/out" | sort -u | comm -12 - "$expected" | wc -l)
    echo "$((end - start)) $found" >>"$work/$level $key"
    if [[ $key == "qamo-ip scan --parallel" ]]; then
        grep -ih "verlor\|versuch" "$work/err" | head -1 >>"$work/$level note"
        cp "$work/out" "$work/$level parallel.out"
    fi
}

for level in $levels; do
    "$lab" loss "$QAMO_LAB_ID" "$level" || exit 1
    for ((round = 1; round <= rounds; round++)); do
        echo "loss $level %, round $round of $rounds" >&2
        run "$level" "qamo-ip scan --parallel" addresses_qamo "$qamo_ip" scan 192.168.1.1 192.168.1.254 --parallel
        run "$level" "fping -a -g" addresses_fping fping -a -q -g 192.168.1.1 192.168.1.254
        run "$level" "nmap -sn -n" addresses_nmap nmap -sn -n 192.168.1.0/24
        run "$level" "arp-scan" addresses_arp_scan arp-scan -q -I eth0 192.168.1.0/24
    done
    if ((level == 0 && one_at_a_time)); then
        echo "loss 0 %, the one-at-a-time scan" >&2
        run 0 "qamo-ip scan (one at a time)" addresses_qamo "$qamo_ip" scan 192.168.1.1 192.168.1.254
        # The rows below the header, without the date line.
        rows() { sed -n '/^Aktiv/,$p' "$1"; }
        if diff <(rows "$work/out") <(rows "$work/0 parallel.out") >"$work/rows.diff"; then
            echo "rows at 0 %: the parallel scan's equal the one-at-a-time scan's" >"$work/rows"
        else
            echo "rows at 0 %: DIFFERENT from the one-at-a-time scan ($(grep -c '^[<>]' "$work/rows.diff") lines)" >"$work/rows"
        fi
    fi
done

echo
echo "| loss each way | command | runs | min s | median s | max s | hosts found (of $total) |"
echo "|---|---|---|---|---|---|---|"
for level in $levels; do
    for key in "qamo-ip scan --parallel" "qamo-ip scan (one at a time)" "fping -a -g" "nmap -sn -n" "arp-scan"; do
        file="$work/$level $key"
        [[ -f $file ]] || continue
        times=$(cut -d' ' -f1 "$file" | sort -n)
        runs=$(wc -l <<<"$times")
        min=$(head -1 <<<"$times")
        max=$(tail -1 <<<"$times")
        median=$(sed -n "$(((runs + 1) / 2))p" <<<"$times")
        hosts=$(cut -d' ' -f2 "$file" | paste -sd' ')
        printf '| %s %% | %s | %d | %d.%02d | %d.%02d | %d.%02d | %s |\n' "$level" "$key" "$runs" \
            $((min / 1000)) $((min % 1000 / 10)) $((median / 1000)) $((median % 1000 / 10)) \
            $((max / 1000)) $((max % 1000 / 10)) "$hosts"
    done
done
echo
[[ -f $work/rows ]] && cat "$work/rows"
for level in $levels; do
    [[ -s "$work/$level note" ]] && echo "loss $level %: $(sort -u "$work/$level note" | head -1)"
done
exit 0
