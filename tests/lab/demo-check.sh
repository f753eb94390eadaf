#!/usr/bin/env bash
# Checks that the demo LAN (lab.sh up --demo) is what lab.sh documents: scans
# the parts of 192.168.1.0/24 that hold hosts with qamo-ip's command line
# (names and service test on) and compares the host lines with the table.
# Runs inside the demo LAN only:
#
#   tests/lab/with-lab.sh --demo -- tests/lab/demo-check.sh build/app/qamo-ip
#   tools/demo.sh tests/lab/demo-check.sh
#
# Exit status 0 when every line matches, 1 otherwise (with a diff).
set -euo pipefail

qamo_ip=${1:-qamo-ip}
# Refuses to scan anything unless this shell really sits in the lab's PC
# namespace (as the lab tests check it): the variables alone could be left
# over in a shell on the real network.
if [[ ${QAMO_LAB_DEMO:-0} != 1 ]]; then
    echo "demo-check.sh: runs only inside the demo LAN (with-lab.sh --demo)" >&2
    exit 2
fi
own_namespace=$(ip netns identify $$ 2>/dev/null || true)
if [[ -z ${QAMO_LAB_PC_NS:-} || $own_namespace != "$QAMO_LAB_PC_NS" ]]; then
    echo "demo-check.sh: not inside the demo LAN's PC namespace" \
        "(${QAMO_LAB_PC_NS:-QAMO_LAB_PC_NS unset}, here: ${own_namespace:-none}); nothing scanned" >&2
    exit 2
fi

# Aktiv, Service, IP, MAC, name. Devices get no name step in the range scan;
# .7-.9 are silent, .17 ignores echo, so none of them shows up.
expected=$(
    cat <<'EOF'
1	0	192.168.1.1	02:10:00:00:00:01	router.lab.invalid
1	0	192.168.1.2	02:10:00:00:00:02	nas-archiv.lab.invalid
1	0	192.168.1.3	02:10:00:00:00:03	drucker-buero.lab.invalid
1	0	192.168.1.4	02:10:00:00:00:04	etiketten-lager.lab.invalid
1	0	192.168.1.5	02:10:00:00:00:05	switch-keller.lab.invalid
1	0	192.168.1.6	02:10:00:00:00:06	wlan-ap-halle.lab.invalid
1	0	192.168.1.10	02:10:00:00:00:10	buero-pc.lab.invalid
1	0	192.168.1.11	02:10:00:00:00:11	empfang-pc.lab.invalid
1	0	192.168.1.12	02:10:00:00:00:12	geschaeftsleitung-pc.lab.invalid
1	0	192.168.1.13	02:10:00:00:00:13	buchhaltung-pc.lab.invalid
1	0	192.168.1.14	02:10:00:00:00:14	werkstatt-laptop.lab.invalid
1	0	192.168.1.15	02:10:00:00:00:15	lager-pc.lab.invalid
1	0	192.168.1.16	02:10:00:00:00:16	konstruktion-pc.lab.invalid
1	0	192.168.1.22	02:10:00:00:00:22	
1	1	192.168.1.30	02:3A:7D:00:00:30	
1	0	192.168.1.31	02:3A:7D:00:00:31	
1	1	192.168.1.32	02:3A:7D:00:00:32	
1	1	192.168.1.33	02:3A:7D:00:00:33	
1	0	192.168.1.34	02:3A:7D:00:00:34	
1	1	192.168.1.40	02:10:00:00:00:40	dienst-40.lab.invalid
1	1	192.168.1.101	02:3A:7D:00:01:01	
1	1	192.168.1.102	02:3A:7D:00:01:02	
1	0	192.168.1.103	02:3A:7D:00:01:03	
1	1	192.168.1.104	02:3A:7D:00:01:04	
1	0	192.168.1.105	02:3A:7D:00:01:05	
1	0	192.168.1.150	02:10:00:00:01:50	telefon-empfang.lab.invalid
1	0	192.168.1.200	02:10:00:00:02:00	
1	0	192.168.1.240	02:10:00:00:02:40	kamera-hof.lab.invalid
EOF
)

# Single ranges around the hosts, so that few silent addresses cost time.
actual=$(
    for range in "192.168.1.1 192.168.1.17" "192.168.1.22 192.168.1.22" \
        "192.168.1.30 192.168.1.40" "192.168.1.101 192.168.1.105" \
        "192.168.1.150 192.168.1.150" "192.168.1.200 192.168.1.200" \
        "192.168.1.240 192.168.1.240"; do
        # shellcheck disable=SC2086
        "$qamo_ip" scan $range --names --service --show reachable |
            grep -E $'^1\t[01]\t192\\.168\\.1\\.' || true
    done
)

# The other services of the table: NAS, printers, switch, camera.
closed=""
for endpoint in 2:445 2:5000 3:9100 3:631 3:80 4:9100 5:80 240:554 240:80; do
    timeout 2 bash -c "exec 3<>/dev/tcp/192.168.1.${endpoint%%:*}/${endpoint#*:}" 2>/dev/null ||
        closed+=" 192.168.1.$endpoint"
done

status=0
if [[ $actual != "$expected" ]]; then
    echo "demo-check.sh: the demo LAN differs from its table (- expected, + scanned):" >&2
    diff <(echo "$expected") <(echo "$actual") >&2 || true
    status=1
fi
if [[ -n $closed ]]; then
    echo "demo-check.sh: not listening:$closed" >&2
    status=1
fi
((status)) || echo "demo-check.sh: all $(wc -l <<<"$expected") answering demo hosts and their services as documented"
exit $status
