#!/usr/bin/env bash
# Sweep benchmark: the parallel range scan against the one-at-a-time scan and
# the usual peers, side by side in one run, interleaved, several rounds, min
# and median wall time and the hosts each found. Runs only inside a lab with
# the demo LAN and the "hm" host of 250 addresses:
#
#   tests/lab/with-lab.sh --demo --many-hosts 250 -- tools/bench/sweep-bench.sh build/app/qamo-ip
#
# Environment: ROUNDS (5), ONE_ROUNDS (rounds of the one-at-a-time scan of the
# /24, about two minutes each; 2). The ranges:
#   (a) the demo /24, 192.168.1.1-254 (29 answering hosts);
#   (b) 10.20.0.1-10.20.3.254, 1016 addresses, 250 answering on one host;
#   (c) 10.20.0.1-10.20.16.32, 4096 addresses, the same 250 answering;
#   (d) only in a lab with --flat16 COUNT (500 for the figures in the README):
#       the flat /16 10.30.0.0/16, 65534 addresses, COUNT answering on one
#       host; FLAT_ROUNDS (1) rounds, each qamo-ip beside nmap -sn -n and
#       arp-scan (several minutes each). FLAT_ONLY=1 runs only this range.
# The peers (nmap, fping, arp-scan) are installed with apt-get when missing;
# this benchmark is never part of CI. Every run starts 3.5 s after the last
# one, when the neighbour entries of its silent addresses have failed.
set -uo pipefail

qamo_ip=${1:?path of qamo-ip}
rounds=${ROUNDS:-5}
one_rounds=${ONE_ROUNDS:-2}
flat_rounds=${FLAT_ROUNDS:-1}
flat_count=${QAMO_LAB_FLAT_COUNT:-0}
((${FLAT_ONLY:-0})) && rounds=0
own_namespace=$(ip netns identify $$ 2>/dev/null || true)
if [[ -z ${QAMO_LAB_PC_NS:-} || $own_namespace != "$QAMO_LAB_PC_NS" || ${QAMO_LAB_DEMO:-0} != 1 ||
    ${QAMO_LAB_MANY_COUNT:-0} -lt 250 ]]; then
    echo "sweep-bench: runs only in a lab with --demo --many-hosts 250 (and --flat16 500); nothing sent" >&2
    exit 2
fi
for tool in nmap fping arp-scan; do
    command -v "$tool" >/dev/null || apt-get -o DPkg::Lock::Timeout=900 install -y --no-install-recommends "$tool" >&2
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Counting the hosts each tool reports, from its own output.
count_qamo() { grep -c $'^1\t'; }
count_nmap() { grep -c '^Host is up'; }
count_fping() { grep -c .; }
count_arp_scan() { grep -cE $'^[0-9.]+\t'; }

# run KEY COUNTER COMMAND...: one timed run, appended to $work/KEY.
run() {
    local key=$1 counter=$2
    shift 2
    sleep 3.5
    local start end hosts
    start=$(date +%s%N)
    hosts=$("$@" 2>/dev/null | $counter)
    end=$(date +%s%N)
    echo "$(((end - start) / 1000000)) $hosts" >>"$work/$key"
}

a_first=192.168.1.1 a_last=192.168.1.254
b_first=10.20.0.1 b_last=10.20.3.254
c_first=10.20.0.1 c_last=10.20.16.32

for ((round = 1; round <= rounds; round++)); do
    echo "round $round of $rounds" >&2
    run "a qamo-ip scan --parallel" count_qamo "$qamo_ip" scan $a_first $a_last --parallel
    run "a qamo-ip scan --parallel --names --service" count_qamo "$qamo_ip" scan $a_first $a_last --parallel --names --service
    run "a nmap -sn -n" count_nmap nmap -sn -n 192.168.1.1-254
    run "a nmap -sn -n --disable-arp-ping" count_nmap nmap -sn -n --disable-arp-ping 192.168.1.1-254
    run "a fping -a -g -r0 -t500" count_fping fping -a -g -r0 -t500 $a_first $a_last
    run "a arp-scan -l" count_arp_scan arp-scan -l -I eth0
    ((round <= one_rounds)) && run "a qamo-ip scan (one at a time)" count_qamo "$qamo_ip" scan $a_first $a_last

    run "b qamo-ip scan --parallel" count_qamo "$qamo_ip" scan $b_first $b_last --parallel
    run "b qamo-ip scan --parallel --names --service" count_qamo "$qamo_ip" scan $b_first $b_last --parallel --names --service
    run "b nmap -sn -n" count_nmap nmap -sn -n 10.20.0-3.1-254
    run "b nmap -sn -n --disable-arp-ping" count_nmap nmap -sn -n --disable-arp-ping 10.20.0-3.1-254
    run "b fping -a -g -r0 -t500" count_fping fping -a -g -r0 -t500 $b_first $b_last
    run "b arp-scan" count_arp_scan arp-scan -I eth0 $b_first-$b_last

    run "c qamo-ip scan --parallel" count_qamo "$qamo_ip" scan $c_first $c_last --parallel
done

if ((flat_count > 0)); then
    for ((round = 1; round <= flat_rounds; round++)); do
        echo "flat /16 round $round of $flat_rounds" >&2
        run "d qamo-ip scan --parallel" count_qamo "$qamo_ip" scan 10.30.0.1 10.30.255.254 --parallel
        run "d nmap -sn -n" count_nmap nmap -sn -n 10.30.0.0/16
        run "d arp-scan" count_arp_scan arp-scan -I eth0 10.30.0.0/16
    done
fi

echo
echo "| range | command | runs | min s | median s | hosts found |"
echo "|---|---|---|---|---|---|"
for file in "$work"/*; do
    key=$(basename "$file")
    times=$(cut -d' ' -f1 "$file" | sort -n)
    runs=$(wc -l <<<"$times")
    min=$(head -1 <<<"$times")
    median=$(sed -n "$(((runs + 1) / 2))p" <<<"$times")
    hosts=$(cut -d' ' -f2 "$file" | sort -u | paste -sd/)
    printf '| %s | %s | %d | %d.%02d | %d.%02d | %s |\n' "${key%% *}" "${key#* }" "$runs" \
        $((min / 1000)) $((min % 1000 / 10)) $((median / 1000)) $((median % 1000 / 10)) "$hosts"
done
