#!/usr/bin/env bash
# qamo-ip.exe under Wine in the demo LAN, against the Linux qamo-ip in the
# same LAN: the scan, the free-address search (one address at a time and
# --parallel, the Windows sweep engine) and the server test of the three
# profiles must print the same protocol lines, "addresses" the PC's
# address and MAC, and a search on a link that is down the same warning.
# Runs inside the demo LAN only:
#
#   tests/lab/with-lab.sh --demo -- tests/lab/wine-lab-check.sh \
#       build-windows/app/windows/qamo-ip.exe build/app/qamo-ip
#
# Wine sends from wineserver and its device process, not from the program:
# this script makes a Wine prefix of its own, starts wineserver itself here
# in the lab's PC namespace, and checks the network namespace of every
# process of that prefix before the first probe. The prefix is removed at
# the end. Exit status 0 when everything matches, 1 otherwise (with a diff),
# 2 outside the lab, 77 without Wine.
set -uo pipefail

exe=${1:?qamo-ip.exe}
linux=${2:?the Linux qamo-ip}
source "$(dirname "$(readlink -f "$0")")/wine-lab-namespace.sh"
wine_lab_require_pc_namespace wine-lab-check.sh
wine=$(command -v wine64 || true)
[[ -n $wine ]] || wine=/usr/lib/wine/wine64
wineserver=$(command -v wineserver64 || true)
[[ -n $wineserver ]] || wineserver=/usr/lib/wine/wineserver64
if [[ ! -x $wine || ! -x $wineserver ]]; then
    echo "wine-lab-check.sh: wine64 is not installed" >&2
    exit 77
fi

prefix=$(mktemp -d "${TMPDIR:-/tmp}/qamo-wine-lab.XXXXXX")
out=$(mktemp -d)
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY
server_pid=""
cleanup() {
    "$wineserver" -k 2>/dev/null
    [[ -z $server_pid ]] || wait "$server_pid" 2>/dev/null
    rm -rf "$prefix" "$out"
}
trap cleanup EXIT

wine_lab_start_server wine-lab-check.sh

# The protocol's time line may differ by a minute between the two runs.
without_time() { tr -d '\r' | grep -v -E '^[^0-9]*[0-9]{2}\.[0-9]{2}\.[0-9]{4} [0-9]{2}:[0-9]{2}'; }
# A CSV's sweep columns say how each engine worked (its tries, the answers
# it heard late): the engines differ there by design, the findings do not.
without_engine_columns() {
    awk -F, -v OFS=, 'NR == 1 { for (i = 1; i <= NF; i++) if ($i == "late_answers" || $i == "max_tries") drop[i] = 1 }
                      { line = ""; for (i = 1; i <= NF; i++) if (!(i in drop)) line = line (line == "" ? "" : ",") $i; print line }'
}

# A silent address's ARP resolution outlives its echo request by about 3 s;
# a request sent to it while the resolution fails gets "unreachable" (-1)
# instead of its time-out. The parallel runs end within a second, so they
# let the last run's resolutions end first.
settle=0
status=0
compare() {  # name, then the arguments
    local name=$1
    shift
    # A run that hangs fails here (exit 124), long before CTest's limit.
    ((settle)) && sleep 3.5
    timeout 120 "$linux" "$@" 2>/dev/null | without_time >"$out/$name.linux"
    local linux_status=${PIPESTATUS[0]}
    ((settle)) && sleep 3.5
    timeout 120 "$wine" "$exe" "$@" 2>"$out/$name.err" | without_time >"$out/$name.windows"
    local windows_status=${PIPESTATUS[0]}
    if [[ " $* " == *" csv "* ]]; then
        local side
        for side in linux windows; do
            without_engine_columns <"$out/$name.$side" >"$out/$name.$side.compared"
        done
    else
        cp "$out/$name.linux" "$out/$name.linux.compared"
        cp "$out/$name.windows" "$out/$name.windows.compared"
    fi
    if [[ $linux_status != "$windows_status" ]] || ! cmp -s "$out/$name.linux.compared" "$out/$name.windows.compared"; then
        echo "wine-lab-check.sh: $* differs (exit $linux_status on Linux, $windows_status under Wine):" >&2
        diff "$out/$name.linux.compared" "$out/$name.windows.compared" >&2
        cat "$out/$name.err" >&2
        status=1
    else
        echo "wine-lab-check.sh: $* - $(grep -c . "$out/$name.windows") lines as on Linux, exit $windows_status"
    fi
}

compare scan scan 192.168.1.1 192.168.1.40 --names --service
compare free free 5
# The parallel forms (the Windows sweep engine), the scan over the whole /24:
# more requests under way than one wait watches, and MAC look-ups that must
# wait for the sweep's end (under Wine reading the neighbour table beside
# the sweep's requests corrupts the heap).
settle=1
compare scan-parallel scan 192.168.1.1 192.168.1.254 --names --service --parallel
compare free-parallel free 5 --parallel
# The lab's h50 answers ARP but drops echo: the Windows engine hears no ARP
# replies and learns it from the neighbour table after the sweep.
compare arp-only scan 192.168.1.45 192.168.1.55 --parallel --format csv
# reachable and arp_only by the CSV header's names.
arp_only_row=$(tr -d '\r' <"$out/arp-only.windows" |
    awk -F, 'NR == 1 { for (i = 1; i <= NF; i++) column[$i] = i; next }
             $1 == "192.168.1.50" { print $column["reachable"] "," $column["arp_only"] }')
if [[ $arp_only_row != "0,1" ]]; then
    echo "wine-lab-check.sh: h50 (answers ARP, drops echo) not reported as answering ARP only:" >&2
    cat "$out/arp-only.windows" >&2
    status=1
fi
settle=0
for profile in Public Priv192 Prot194; do
    compare "servers-$profile" servers --profile "$profile"
done

addresses=$("$wine" "$exe" addresses 2>&1 | tr -d '\r')
if ! grep -q $'^192\\.168\\.1\\.20\t02:10:00:00:00:20\t' <<<"$addresses"; then
    echo "wine-lab-check.sh: addresses lacks the PC's address and MAC:" >&2
    echo "$addresses" >&2
    status=1
else
    echo "wine-lab-check.sh: addresses: $(head -1 <<<"$addresses")"
fi
# A search on an interface whose link is down: the Windows link state (IP
# Helper) reports it as the Linux one does: nothing sent, a failure, exit 1. A
# veth pair inside the PC's namespace, left down, carries 10.99.0.1/24; the
# requests follow the default route to the router, which knows no such net.
if ip link add qamo-down0 type veth peer name qamo-down1 && ip address add 10.99.0.1/24 dev qamo-down0; then
    compare link-down scan 10.99.0.2 10.99.0.3
    if ! grep -q "Netzwerkverbindung (qamo-down0) unterbrochen: nichts gesendet" "$out/link-down.err"; then
        echo "wine-lab-check.sh: no warning about the link that is down:" >&2
        cat "$out/link-down.err" >&2
        status=1
    fi
else
    echo "wine-lab-check.sh: could not make an interface that is down" >&2
    status=1
fi
exit $status
