#!/usr/bin/env bash
# Names without reverse DNS: scans the lab's name hosts (lab.sh --name-hosts)
# with --names, one address at a time and in parallel, and checks that each
# host's name comes from the service it answers (NetBIOS, mDNS; both: mDNS),
# that a host with a reverse name keeps the DNS name, and that the terminal
# table says where each name came from.
#
#   tests/lab/with-lab.sh --name-hosts -- tests/lab/names-check.sh build/app/qamo-ip
#
# Exit status 0 when all checks hold, 1 otherwise.
set -euo pipefail

qamo_ip=${1:-qamo-ip}
# Nothing is scanned unless this shell sits in the lab.
if [[ ${QAMO_LAB_NAME_HOSTS:-0} != 1 ]]; then
    echo "names-check.sh: runs only inside a lab with --name-hosts" >&2
    exit 2
fi
own_namespace=$(ip netns identify $$ 2>/dev/null || true)
if [[ -z ${QAMO_LAB_PC_NS:-} || $own_namespace != "$QAMO_LAB_PC_NS" ]]; then
    echo "names-check.sh: not inside the lab's PC namespace; nothing scanned" >&2
    exit 2
fi

status=0
fail() {
    echo "names-check.sh: $*" >&2
    status=1
}

# ip, name, name_source of the answering hosts of a CSV scan.
names_of() {
    # Columns by their header's names: ip, reachable, name, name_source.
    awk -F, 'NR == 1 { for (i = 1; i <= NF; i++) column[$i] = i; next }
             $column["reachable"] == 1 { print $column["ip"] "," $column["name"] "," $column["name_source"] }'
}

expected='192.168.1.90,LAGER-PC,netbios
192.168.1.91,drucker-halle.local,mdns
192.168.1.92,werkstatt-pc.local,mdns'
for mode in "" --parallel; do
    got=$("$qamo_ip" scan 192.168.1.88 192.168.1.93 --names --format csv $mode | tr -d '\r' | names_of)
    if [[ $got != "$expected" ]]; then
        fail "scan ${mode:-one at a time}: names and sources differ:"
        diff <(echo "$expected") <(echo "$got") >&2 || true
    fi
done

# The reverse name wins where there is one; the router .254 of the lab
# answers neither service and stays without a name.
got=$("$qamo_ip" scan 192.168.1.10 192.168.1.10 --names --format csv | tr -d '\r' | names_of)
[[ $got == "192.168.1.10,buero-pc.lab.invalid,dns" ]] || fail "reverse name: $got"
got=$("$qamo_ip" scan 192.168.1.254 192.168.1.254 --names --format csv | tr -d '\r' | names_of)
[[ $got == "192.168.1.254,," ]] || fail "host without any name: $got"

# The JSON report and the terminal table carry the source too.
json=$("$qamo_ip" scan 192.168.1.90 192.168.1.91 --names --format json)
grep -q '"nameSource": "netbios"' <<<"$json" || fail "JSON lacks the NetBIOS source"
grep -q '"nameSource": "mdns"' <<<"$json" || fail "JSON lacks the mDNS source"
table=$("$qamo_ip" scan 192.168.1.90 192.168.1.92 -N --format table)
grep -Eq 'Name +Quelle' <<<"$table" || fail "terminal table lacks the Quelle column: $table"
grep -Eq '^192\.168\.1\.90 .*LAGER-PC +NetBIOS' <<<"$table" || fail "terminal table: .90 not from NetBIOS: $table"
grep -Eq '^192\.168\.1\.91 .*drucker-halle\.local +mDNS' <<<"$table" || fail "terminal table: .91 not from mDNS: $table"

exit $status
