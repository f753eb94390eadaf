#!/usr/bin/env bash
# The lab: a small network of Linux network namespaces that every test,
# demo and benchmark sending packets runs in. Nothing in it reaches any other
# network; it is built on demand and removed afterwards.
#
# Usage:
#   lab.sh up [OPTIONS]        build a lab, print its id
#   lab.sh env ID              print the lab's QAMO_LAB_* variables (export lines)
#   lab.sh exec ID -- CMD...   run CMD in the lab's PC namespace
#   lab.sh host-link ID OCTET up|down
#                              take the link of host 192.168.1.OCTET down (it
#                              vanishes from the LAN) or bring it back
#   lab.sh host-mac ID OCTET MAC
#                              give host 192.168.1.OCTET another MAC (a device
#                              swapped on the same address)
#   lab.sh host-address ID OCTET ADDRESS add|del
#                              host 192.168.1.OCTET answers (or no longer) on
#                              one more address of the LAN as well (two devices
#                              on one address: an address conflict)
#   lab.sh loss ID PERCENT     drop each frame that crosses the LAN's switch with
#                              this probability (0-100; 0 removes the rule)
#   lab.sh down ID             remove the lab (processes, namespaces, /etc/netns dirs)
#   lab.sh list                ids of the labs that exist now
#   lab.sh sweep               remove labs whose owner process has gone
# Most callers want with-lab.sh, which does up, exec and down in one go.
#
# Options of "up":
#   --owner PID            process the lab belongs to (default: the caller); a
#                          lab whose owner has gone is removed by the next "up"
#   --listener PATH        the qamo-lab-listen program (default: $QAMO_LAB_LISTEN,
#                          else $QAMO_BUILD_DIR/tools/qamo-lab-listen, else
#                          build/tools/qamo-lab-listen of this checkout)
#   --second-interface     PC gets eth1 with 10.77.0.5/24, MAC 02:10:00:00:77:05
#   --down-interface       PC gets eth2 with 10.88.0.5/24, MAC 02:10:00:00:88:05,
#                          left down (after eth1 when both are asked for)
#   --pc-address CIDR      one more address on the PC's eth0 (may repeat; in order)
#   --ping-group           allow unprivileged ICMP datagram sockets in the PC
#                          namespace (net.ipv4.ping_group_range "0 2147483647");
#                          without it echo requests go out on raw sockets
#   --demo                 add the demo hosts below to the LAN (for trying the
#                          tool, trainings and screenshots; tools/demo.sh)
#   --many-hosts COUNT     a second subnet on the LAN, 10.20.0.0/19: the PC gets
#                          10.20.31.20/19, and one more host namespace "hm"
#                          (MAC 02:10:00:00:aa:01) answers on COUNT addresses
#                          on its one interface, every fourth usable address
#                          from 10.20.0.1 on (10.20.0.1, .5, .9, ...; .0 and
#                          .255 skipped); for scans of large ranges
#   --flat16 COUNT         a flat /16 on the LAN, 10.30.0.0/16: the PC gets
#                          10.30.255.254/16, and host namespace "hx" (MAC
#                          02:10:00:00:bb:01) answers on COUNT addresses spread
#                          evenly over it (offset 1, 1+STEP, ...; STEP =
#                          65533/COUNT, exported as QAMO_LAB_FLAT_STEP); for the
#                          sweep benchmark
#   --busy-lan COUNT       host namespace "hb" (MAC 02:10:00:00:cc:01) answers on
#                          COUNT more addresses of the LAN, 192.168.1.100 on
#                          (at most 150; not with --demo), as a busy switch port
#                          would: with the standard hosts a /24 with COUNT+6
#                          answering addresses (h50 answers ARP only)
#   --loss PERCENT         the LAN's switch drops each frame it forwards with
#                          this probability, in both directions (an nftables
#                          bridge rule with numgen random; needs nft); as on a
#                          weak Wi-Fi link or a flaky patch cable
#   --forger               host namespace "hf", 192.168.1.80 (MAC
#                          02:10:00:00:00:80): its kernel ignores echo; a forger
#                          answers each echo request at once with a forged ICMP
#                          "host unreachable" from the third address
#                          192.168.1.81, then with the real reply 150 ms later
#   --name-hosts           three hosts without a reverse name that give their
#                          names themselves (tools/lab/qamo-lab-names, found
#                          beside the listener): h90 192.168.1.90 answers
#                          NetBIOS node status as LAGER-PC; h91 192.168.1.91
#                          answers an mDNS PTR query as drucker-halle.local;
#                          h92 192.168.1.92 answers both (WERKSTATT,
#                          werkstatt-pc.local). MACs 02:10:00:00:00:9x
#   --neighbour-load COUNT namespace "nl" on the LAN with 10.40.0.1/16 sends a
#                          UDP datagram to COUNT silent addresses of 10.40.0.0/16
#                          in an endless loop: COUNT fresh entries in the
#                          machine's neighbour table (shared by every namespace)
#                          stay busy while the lab exists
#   --newcomer             host namespace "d77" with the maker MAC
#                          02:3a:7d:00:00:77 and 192.168.77.9/24, outside the
#                          LAN's network, its link down: a device fresh from
#                          the box, brought up with "host-link ID 77 up"; it
#                          announces itself with qamo-lab-announce (run by
#                          "announce", below)
#
# Also:
#   lab.sh announce ID -- ARGS...
#                          runs qamo-lab-announce ARGS in the newcomer's
#                          namespace (only there: never in the PC's or any other)
#
# Exit status 77 from "up": not root, or network namespaces are unavailable.
#
# Layout (names carry the lab id, qamo-lab-<owner pid>-<random>-<role>):
#   LAN 192.168.1.0/24 on bridge br0 in namespace "br"; every other namespace
#   hangs off it through a veth pair whose far end is called eth0.
#   pc   192.168.1.20/24 (MAC 02:10:00:00:00:20) plus fd00:1ab::20/64, lo up,
#        default route via 192.168.1.1. /etc/netns/<pc>/hosts holds the lab's
#        reverse names, /etc/netns/<pc>/resolv.conf "nameserver 127.0.0.1", so
#        no name lookup leaves the PC namespace.
#   h10  192.168.1.10, MAC 02:10:00:00:00:10, answers echo, name buero-pc.lab.invalid
#   h30  192.168.1.30, MAC 02:3a:7d:00:00:30 (maker device), listens on TCP 60117,
#        name qamo-geraet-30.lab.invalid
#   h31  192.168.1.31, MAC 02:3a:7d:00:00:31 (maker device), 60117 refused, no name
#   h40  192.168.1.40, MAC 02:10:00:00:00:40, no device, listens on TCP 60117,
#        name dienst-40.lab.invalid
#   h50  192.168.1.50, MAC 02:10:00:00:00:50, answers ARP, ignores echo, no name
#   rt   192.168.1.1, MAC 02:10:00:00:00:01, answers echo, name router.lab.invalid;
#        forwards; carries the server addresses of scan/server_addresses.env:
#          Public  Varno host answers echo, accepts 9553;
#                  Ostrum/Download host answers echo, refuses 9547, accepts 9554
#          Priv192 Varno/Ostrum host answers echo, accepts 9548, refuses 9547;
#                  Download host silently dropped (echo times out)
#          Prot194 host silently dropped; Prot178 host silently dropped
#        198.51.100.0/24 is an "unreachable" route: echo gets ICMP destination
#        unreachable at once. 100.64.7.0/24 is routed on to r2 over the LAN,
#        so the router answers the PC's first packet there with an ICMP
#        redirect before it forwards it.
#   r2   192.168.1.254, MAC 02:10:00:00:02:54, a second router on the LAN that
#        carries 100.64.7.10 (answers echo, no name). Every other address outside the LAN gets
#        ICMP network unreachable from the router (it has no other link).
#   Every other address of 192.168.1.2-254 is silent (no ARP answer), e.g.
#   192.168.1.60-70.
#
# Demo hosts (only with --demo; one namespace each, like h10). MACs follow the
# address: 192.168.1.101 gets 02:3a:7d:00:01:01 (maker) or 02:10:00:00:01:01.
# Every address not listed here or above stays silent, 192.168.1.60-70 too.
#   addr  what                     MAC       echo  TCP listening   reverse name
#   .2    NAS                      02:10:..  yes   445, 5000       nas-archiv.lab.invalid
#   .3    network printer          02:10:..  yes   9100, 631, 80   drucker-buero.lab.invalid
#   .4    label printer            02:10:..  yes   9100            etiketten-lager.lab.invalid
#   .5    switch                   02:10:..  yes   80              switch-keller.lab.invalid
#   .6    wireless access point    02:10:..  yes   -               wlan-ap-halle.lab.invalid
#   .11   PC                       02:10:..  yes   -               empfang-pc.lab.invalid
#   .12   PC                       02:10:..  yes   -               geschaeftsleitung-pc.lab.invalid
#   .13   PC                       02:10:..  yes   -               buchhaltung-pc.lab.invalid
#   .14   laptop                   02:10:..  yes   -               werkstatt-laptop.lab.invalid
#   .15   PC                       02:10:..  yes   -               lager-pc.lab.invalid
#   .16   PC                       02:10:..  yes   -               konstruktion-pc.lab.invalid
#   .17   laptop, firewall on      02:10:..  no    -               techniker-laptop.lab.invalid
#   .22   smartphone               02:10:..  yes   -               -
#   .32   maker device             02:3a:7d  yes   60117           qamo-geraet-32.lab.invalid
#   .33   maker device             02:3a:7d  yes   60117           -
#   .34   maker device, no service 02:3a:7d  yes   - (refused)     qamo-geraet-34.lab.invalid
#   .101  maker device             02:3a:7d  yes   60117           qamo-halle-101.lab.invalid
#   .102  maker device             02:3a:7d  yes   60117           qamo-halle-102.lab.invalid
#   .103  maker device, no service 02:3a:7d  yes   - (refused)     qamo-halle-103.lab.invalid
#   .104  maker device             02:3a:7d  yes   60117           -
#   .105  maker device, no service 02:3a:7d  yes   - (refused)     -
#   .150  IP phone                 02:10:..  yes   -               telefon-empfang.lab.invalid
#   .200  guest laptop             02:10:..  yes   -               -
#   .240  IP camera                02:10:..  yes   554, 80         kamera-hof.lab.invalid
# With the standard hosts that makes 30 hosts on the LAN besides this PC.
# tests/lab/demo-check.sh scans the demo LAN and compares it with this table.
set -euo pipefail

readonly LAB_PREFIX=qamo-lab
readonly SCRIPT_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
readonly REPO_DIR=$(cd "$SCRIPT_DIR/../.." && pwd)
readonly STATE_ROOT=${QAMO_LAB_STATE_DIR:-/run/qamo-lab}
readonly SKIP_STATUS=77

# The device-service port and the server ports of scan/ServerSettings.cpp.
readonly SERVICE_PORT=60117
readonly PORT_VARNO_PUBLIC=9553
readonly PORT_VARNO_PRIV192=9548
readonly PORT_DOWNLOAD=9554

# The demo hosts of the table above: last octet, MAC kind (maker or other),
# answers echo (yes/no), listening TCP ports (comma separated or -), name (or -).
readonly DEMO_HOSTS=(
    "2   other yes 445,5000     nas-archiv.lab.invalid"
    "3   other yes 9100,631,80  drucker-buero.lab.invalid"
    "4   other yes 9100         etiketten-lager.lab.invalid"
    "5   other yes 80           switch-keller.lab.invalid"
    "6   other yes -            wlan-ap-halle.lab.invalid"
    "11  other yes -            empfang-pc.lab.invalid"
    "12  other yes -            geschaeftsleitung-pc.lab.invalid"
    "13  other yes -            buchhaltung-pc.lab.invalid"
    "14  other yes -            werkstatt-laptop.lab.invalid"
    "15  other yes -            lager-pc.lab.invalid"
    "16  other yes -            konstruktion-pc.lab.invalid"
    "17  other no  -            techniker-laptop.lab.invalid"
    "22  other yes -            -"
    "32  maker yes $SERVICE_PORT qamo-geraet-32.lab.invalid"
    "33  maker yes $SERVICE_PORT -"
    "34  maker yes -            qamo-geraet-34.lab.invalid"
    "101 maker yes $SERVICE_PORT qamo-halle-101.lab.invalid"
    "102 maker yes $SERVICE_PORT qamo-halle-102.lab.invalid"
    "103 maker yes -            qamo-halle-103.lab.invalid"
    "104 maker yes $SERVICE_PORT -"
    "105 maker yes -            -"
    "150 other yes -            telefon-empfang.lab.invalid"
    "200 other yes -            -"
    "240 other yes 554,80       kamera-hof.lab.invalid"
)

die() {
    echo "lab.sh: $*" >&2
    exit 1
}

ns_name() { echo "$LAB_PREFIX-$1-$2"; }

lab_namespaces() {
    ip netns list 2>/dev/null | awk '{print $1}' | grep -E "^$LAB_PREFIX-$1-[a-z0-9]+\$" || true
}

lab_ids() {
    ip netns list 2>/dev/null | awk '{print $1}' |
        sed -nE "s/^$LAB_PREFIX-([0-9]+-[0-9a-f]+)-[a-z0-9]+\$/\\1/p" | sort -u
}

# ---------------------------------------------------------------- teardown

lab_down() {
    local id=$1 ns pids
    [[ $id =~ ^[0-9]+-[0-9a-f]+$ ]] || die "not a lab id: $id"
    local namespaces
    namespaces=$(lab_namespaces "$id")
    # Processes inside the lab's namespaces (listeners, a command still
    # running) belong to the lab: end them by id, then remove the namespaces.
    for ns in $namespaces; do
        pids=$(ip netns pids "$ns" 2>/dev/null || true)
        [[ -z $pids ]] || kill -TERM $pids 2>/dev/null || true
    done
    for _ in 1 2 3 4 5 6 7 8 9 10; do
        pids=""
        for ns in $namespaces; do pids+=" $(ip netns pids "$ns" 2>/dev/null || true)"; done
        [[ -z ${pids// /} ]] && break
        sleep 0.1
    done
    [[ -z ${pids// /} ]] || kill -KILL $pids 2>/dev/null || true
    for ns in $namespaces; do
        ip netns del "$ns" 2>/dev/null || true
        rm -rf "/etc/netns/$ns"
    done
    rm -rf "${STATE_ROOT:?}/$id"
}

lab_sweep() {
    local id owner
    for id in $(lab_ids); do
        owner=${id%%-*}
        kill -0 "$owner" 2>/dev/null || lab_down "$id"
    done
}

# ---------------------------------------------------------------- building

find_listener() {
    local candidate
    for candidate in "${LISTENER:-}" "${QAMO_LAB_LISTEN:-}" \
        "${QAMO_BUILD_DIR:+$QAMO_BUILD_DIR/tools/qamo-lab-listen}" \
        "$REPO_DIR/build/tools/qamo-lab-listen"; do
        if [[ -n $candidate && -x $candidate ]]; then
            echo "$candidate"
            return
        fi
    done
    die "qamo-lab-listen not found: build the target qamo-lab-listen, then pass --listener PATH or set QAMO_BUILD_DIR"
}

# attach NS PORT MAC CIDR: eth0 in NS, joined to the bridge through PORT.
attach() {
    local ns=$1 port=$2 mac=$3 cidr=$4
    ip -n "$NS_BR" link add "$port" type veth peer name eth0 netns "$ns"
    ip -n "$NS_BR" link set "$port" master br0 up
    ip -n "$ns" link set eth0 address "$mac"
    ip -n "$ns" addr add "$cidr" dev eth0
    ip -n "$ns" link set eth0 up
}

# pc_interface NAME PEER MAC CIDR UP: one more PC interface, not on the LAN.
pc_interface() {
    local name=$1 peer=$2 mac=$3 cidr=$4 up=$5
    ip -n "$NS_BR" link add "$peer" type veth peer name "$name" netns "$NS_PC"
    ip -n "$NS_BR" link set "$peer" up
    ip -n "$NS_PC" link set "$name" address "$mac"
    ip -n "$NS_PC" addr add "$cidr" dev "$name"
    [[ $up == up ]] && ip -n "$NS_PC" link set "$name" up
    return 0
}

# listen NS ENDPOINT...: starts a qamo-lab-listen in NS; listeners_ready
# waits until every listener started so far listens.
PENDING_LISTENERS=()
listen() {
    local ns=$1
    shift
    local ready="$STATE_DIR/ready-$ns"
    ip netns exec "$ns" "$LISTENER" --ready-file "$ready" "$@" \
        </dev/null >>"$STATE_DIR/listen.log" 2>&1 &
    PENDING_LISTENERS+=("$ns")
}

listeners_ready() {
    local ns missing=""
    for _ in $(seq 250); do
        missing=""
        for ns in "${PENDING_LISTENERS[@]}"; do
            [[ -e $STATE_DIR/ready-$ns ]] || { missing=$ns; break; }
        done
        if [[ -z $missing ]]; then
            PENDING_LISTENERS=()
            return 0
        fi
        sleep 0.02
    done
    die "listener in $missing did not start (see $STATE_DIR/listen.log)"
}

set_sysctl() {
    ip netns exec "$1" sysctl -q -w "$2" >/dev/null
}

write_pc_files() {
    local dir="/etc/netns/$NS_PC"
    mkdir -p "$dir"
    cat >"$dir/hosts" <<'EOF'
127.0.0.1 localhost
192.168.1.1 router.lab.invalid
192.168.1.10 buero-pc.lab.invalid
192.168.1.20 pc.lab.invalid
192.168.1.30 qamo-geraet-30.lab.invalid
192.168.1.40 dienst-40.lab.invalid
EOF
    if ((DEMO)); then
        local entry octet kind echo ports name
        for entry in "${DEMO_HOSTS[@]}"; do
            read -r octet kind echo ports name <<<"$entry"
            [[ $name == - ]] || echo "192.168.1.$octet $name"
        done >>"$dir/hosts"
    fi
    printf 'nameserver 127.0.0.1\noptions timeout:1 attempts:1\n' >"$dir/resolv.conf"
}

# many_address INDEX: the INDEX-th usable address of 10.20.0.0/19 (from 0).
many_address() {
    echo "10.20.$(($1 / 254)).$(($1 % 254 + 1))"
}

# The "hm" host of --many-hosts: COUNT addresses on one interface.
build_many_hosts() {
    local count=$1 i batch=""
    local ns
    ns=$(ns_name "$LAB_ID" hm)
    ip netns add "$ns"
    ip -n "$ns" link set lo up
    attach "$ns" phm 02:10:00:00:aa:01 "$(many_address 0)/19"
    for ((i = 1; i < count; i++)); do
        batch+="addr add $(many_address $((4 * i)))/19 dev eth0"$'\n'
    done
    [[ -z $batch ]] || ip -n "$ns" -batch - <<<"$batch"
    ip -n "$NS_PC" addr add 10.20.31.20/19 dev eth0
}

# flat_address OFFSET: the address OFFSET of 10.30.0.0/16.
flat_address() {
    echo "10.30.$(($1 / 256)).$(($1 % 256))"
}

# The "hx" host of --flat16: COUNT addresses spread over one flat /16.
build_flat_hosts() {
    local count=$1 i batch="" step=$((65533 / $1))
    local ns
    ns=$(ns_name "$LAB_ID" hx)
    ip netns add "$ns"
    ip -n "$ns" link set lo up
    attach "$ns" phx 02:10:00:00:bb:01 "$(flat_address 1)/16"
    for ((i = 1; i < count; i++)); do
        batch+="addr add $(flat_address $((1 + step * i)))/16 dev eth0"$'\n'
    done
    [[ -z $batch ]] || ip -n "$ns" -batch - <<<"$batch"
    ip -n "$NS_PC" addr add 10.30.255.254/16 dev eth0
}

# The "hb" host of --busy-lan: COUNT addresses of the LAN from .100 on.
build_busy_lan() {
    local count=$1 i batch=""
    local ns
    ns=$(ns_name "$LAB_ID" hb)
    ip netns add "$ns"
    ip -n "$ns" link set lo up
    attach "$ns" phb 02:10:00:00:cc:01 192.168.1.100/24
    for ((i = 1; i < count; i++)); do
        batch+="addr add 192.168.1.$((100 + i))/24 dev eth0"$'\n'
    done
    [[ -z $batch ]] || ip -n "$ns" -batch - <<<"$batch"
}

# set_loss NAMESPACE PERCENT: the bridge's random frame loss (0: none).
set_loss() {
    local ns=$1 percent=$2
    ip netns exec "$ns" nft delete table bridge qamo_loss 2>/dev/null || true
    ((percent > 0)) || return 0
    ip netns exec "$ns" nft -f - <<EOF
table bridge qamo_loss {
    chain forward {
        type filter hook forward priority 0; policy accept;
        numgen random mod 100 < $percent drop
    }
}
EOF
}

lab_loss() {
    local id=$1 percent=$2
    [[ $id =~ ^[0-9]+-[0-9a-f]+$ ]] || die "not a lab id: $id"
    [[ $percent =~ ^[0-9]+$ ]] && ((percent <= 100)) || die "loss: a percentage, 0 to 100"
    lab_namespaces "$id" | grep -qx "$(ns_name "$id" br)" || die "no lab $id"
    set_loss "$(ns_name "$id" br)" "$percent"
}

lab_host_address() {
    local id=$1 octet=$2 address=$3 action=$4 ns
    [[ $id =~ ^[0-9]+-[0-9a-f]+$ ]] || die "not a lab id: $id"
    [[ $octet =~ ^[0-9]+$ ]] || die "host-address: the host's last octet, e.g. 30"
    [[ $address =~ ^192\.168\.1\.[0-9]+$ ]] || die "host-address: an address of the LAN, 192.168.1.x"
    [[ $action == add || $action == del ]] || die "host-address: add or del"
    ns=$(host_namespace "$id" "$octet")
    lab_namespaces "$id" | grep -qx "$ns" || die "no host 192.168.1.$octet in lab $id"
    ip -n "$ns" addr "$action" "$address/24" dev eth0
}

lab_host_mac() {
    local id=$1 octet=$2 mac=$3 ns
    [[ $id =~ ^[0-9]+-[0-9a-f]+$ ]] || die "not a lab id: $id"
    [[ $octet =~ ^[0-9]+$ ]] || die "host-mac: the host's last octet, e.g. 10"
    [[ $mac =~ ^([0-9a-f]{2}:){5}[0-9a-f]{2}$ ]] || die "host-mac: a MAC such as 02:10:00:00:01:10"
    ns=$(host_namespace "$id" "$octet")
    lab_namespaces "$id" | grep -qx "$ns" || die "no host 192.168.1.$octet in lab $id"
    ip -n "$ns" link set eth0 address "$mac"
}

# The hosts of --name-hosts, each with a name responder.
build_name_hosts() {
    local names
    names="$(dirname "$LISTENER")/qamo-lab-names"
    [[ -x $names ]] || die "qamo-lab-names not found beside $LISTENER: build the target qamo-lab-names"
    local octet ns
    for octet in 90 91 92; do
        ns=$(ns_name "$LAB_ID" "h$octet")
        ip netns add "$ns"
        ip -n "$ns" link set lo up
        attach "$ns" "p$octet" "02:10:00:00:00:$octet" "192.168.1.$octet/24"
    done
    name_responder "$(ns_name "$LAB_ID" h90)" "$names" 192.168.1.90 --netbios LAGER-PC
    name_responder "$(ns_name "$LAB_ID" h91)" "$names" 192.168.1.91 --mdns drucker-halle.local
    name_responder "$(ns_name "$LAB_ID" h92)" "$names" 192.168.1.92 --netbios WERKSTATT --mdns werkstatt-pc.local
}

# name_responder NS PROGRAM ADDRESS OPTIONS...: as listen, with the name
# responder.
name_responder() {
    local ns=$1 program=$2
    shift 2
    ip netns exec "$ns" "$program" --ready-file "$STATE_DIR/ready-$ns" "$@" \
        </dev/null >>"$STATE_DIR/listen.log" 2>&1 &
    PENDING_LISTENERS+=("$ns")
}

# The forger of --forger (qamo-lab-listen --forge-unreachable).
build_forger() {
    local ns
    ns=$(ns_name "$LAB_ID" hf)
    ip netns add "$ns"
    ip -n "$ns" link set lo up
    attach "$ns" p80 02:10:00:00:00:80 192.168.1.80/24
    set_sysctl "$ns" net.ipv4.icmp_echo_ignore_all=1
    listen "$ns" --forge-unreachable 192.168.1.81
}

# The neighbour table load of --neighbour-load: bash's /dev/udp sends one
# datagram per address; each needs a neighbour entry, which stays incomplete
# (about 3 s) and is renewed by the next round.
build_neighbour_load() {
    local count=$1 ns
    ns=$(ns_name "$LAB_ID" nl)
    ip netns add "$ns"
    ip -n "$ns" link set lo up
    attach "$ns" pnl 02:10:00:00:cc:01 10.40.0.1/16
    ip netns exec "$ns" bash -c '
        count=$1
        while :; do
            for ((i = 0; i < count; i++)); do
                echo >"/dev/udp/10.40.$((1 + i / 250)).$((1 + i % 250))/9" 2>/dev/null
            done
            sleep 0.5
        done' neighbour-load "$count" </dev/null >/dev/null 2>&1 &
}

write_env() {
    cat >"$STATE_DIR/env" <<EOF
export QAMO_LAB_ID=$LAB_ID
export QAMO_LAB_PC_NS=$NS_PC
export QAMO_LAB_PC_IF=eth0
export QAMO_LAB_PC_ADDRESS=192.168.1.20
export QAMO_LAB_PC_MAC=02:10:00:00:00:20
export QAMO_LAB_ROUTER=192.168.1.1
export QAMO_LAB_ANSWERING=192.168.1.10
export QAMO_LAB_ANSWERING_NAME=buero-pc.lab.invalid
export QAMO_LAB_DEVICE=192.168.1.30
export QAMO_LAB_DEVICE_MAC=02:3a:7d:00:00:30
export QAMO_LAB_DEVICE_CLOSED=192.168.1.31
export QAMO_LAB_DEVICE_CLOSED_MAC=02:3a:7d:00:00:31
export QAMO_LAB_SERVICE_HOST=192.168.1.40
export QAMO_LAB_NO_ECHO_HOST=192.168.1.50
export QAMO_LAB_SILENT=192.168.1.60
export QAMO_LAB_UNREACHABLE=198.51.100.7
export QAMO_LAB_REDIRECTED=100.64.7.10
export QAMO_LAB_SERVICE_PORT=$SERVICE_PORT
export QAMO_LAB_ECHO_MODE=$ECHO_MODE
export QAMO_LAB_DEMO=$DEMO
EOF
    if ((MANY_HOSTS > 0)); then
        cat >>"$STATE_DIR/env" <<EOF
export QAMO_LAB_MANY_COUNT=$MANY_HOSTS
export QAMO_LAB_MANY_FIRST=$(many_address 0)
export QAMO_LAB_MANY_LAST=$(many_address $((4 * (MANY_HOSTS - 1))))
export QAMO_LAB_MANY_MAC=02:10:00:00:aa:01
EOF
    fi
    if ((FLAT_HOSTS > 0)); then
        cat >>"$STATE_DIR/env" <<EOF
export QAMO_LAB_FLAT_COUNT=$FLAT_HOSTS
export QAMO_LAB_FLAT_STEP=$((65533 / FLAT_HOSTS))
export QAMO_LAB_FLAT_MAC=02:10:00:00:bb:01
EOF
    fi
    ((BUSY_LAN > 0)) && echo "export QAMO_LAB_BUSY_COUNT=$BUSY_LAN" >>"$STATE_DIR/env"
    echo "export QAMO_LAB_LOSS=$LOSS" >>"$STATE_DIR/env"
    ((FORGER)) && echo "export QAMO_LAB_FORGED=192.168.1.80" >>"$STATE_DIR/env"
    ((NAME_HOSTS)) && echo "export QAMO_LAB_NAME_HOSTS=1" >>"$STATE_DIR/env"
    ((NEIGHBOUR_LOAD > 0)) && echo "export QAMO_LAB_NEIGHBOUR_LOAD=$NEIGHBOUR_LOAD" >>"$STATE_DIR/env"
    if ((SECOND_INTERFACE)); then
        cat >>"$STATE_DIR/env" <<'EOF'
export QAMO_LAB_SECOND_IF=eth1
export QAMO_LAB_SECOND_ADDRESS=10.77.0.5
export QAMO_LAB_SECOND_MAC=02:10:00:00:77:05
EOF
    fi
}

build_router() {
    # shellcheck source=../../scan/server_addresses.env
    source "$REPO_DIR/scan/server_addresses.env"
    attach "$NS_RT" p1 02:10:00:00:00:01 192.168.1.1/24
    set_sysctl "$NS_RT" net.ipv4.ip_forward=1
    local r2
    r2=$(ns_name "$LAB_ID" r2)
    attach "$r2" p254 02:10:00:00:02:54 192.168.1.254/24
    # Every ICMP error the routers owe is sent: the kernel's per-peer rate
    # limit would otherwise decide by timing which of two requests close
    # together gets its "unreachable" (and a redirect uses up the same budget).
    set_sysctl "$NS_RT" net.ipv4.icmp_ratelimit=0
    set_sysctl "$r2" net.ipv4.icmp_ratelimit=0
    ip -n "$r2" addr add 100.64.7.10/32 dev lo
    local address
    # Answering server hosts live on the router's loopback device.
    for address in $(printf '%s\n' "$PUBLIC_VARNO_ADDRESS" "$PUBLIC_OSTRUM_ADDRESS" \
        "$PUBLIC_DOWNLOAD_ADDRESS" "$PRIV192_VARNO_ADDRESS" "$PRIV192_OSTRUM_ADDRESS" | sort -u); do
        ip -n "$NS_RT" addr add "$address/32" dev lo
    done
    # Silent server hosts: dropped without an ICMP answer.
    for address in $(printf '%s\n' "$PRIV192_DOWNLOAD_ADDRESS" "$PROT194_VARNO_ADDRESS" \
        "$PROT194_OSTRUM_ADDRESS" "$PROT194_DOWNLOAD_ADDRESS" "$PROT178_ADDRESS" | sort -u); do
        ip -n "$NS_RT" route add blackhole "$address/32"
    done
    ip -n "$NS_RT" route add unreachable 198.51.100.0/24
    # Reached through r2 on the same LAN: the router redirects the PC there.
    ip -n "$NS_RT" route add 100.64.7.0/24 via 192.168.1.254
    set_sysctl "$NS_RT" net.ipv4.conf.all.send_redirects=1
    set_sysctl "$NS_RT" net.ipv4.conf.eth0.send_redirects=1
    listen "$NS_RT" "$PUBLIC_VARNO_ADDRESS:$PORT_VARNO_PUBLIC" \
        "$PUBLIC_DOWNLOAD_ADDRESS:$PORT_DOWNLOAD" "$PRIV192_VARNO_ADDRESS:$PORT_VARNO_PRIV192"
}

# demo_mac KIND OCTET: the MAC of a demo host, its address's digits in the
# last two bytes (101 -> ...:01:01), with the maker's prefix for "maker".
demo_mac() {
    local digits
    digits=$(printf '%04d' "$2")
    if [[ $1 == maker ]]; then
        echo "02:3a:7d:00:${digits:0:2}:${digits:2:2}"
    else
        echo "02:10:00:00:${digits:0:2}:${digits:2:2}"
    fi
}

# The demo hosts, built in batches of ip commands (one process per batch
# instead of one per command) so that two dozen hosts stay quick to build.
build_demo_hosts() {
    local entry octet kind echo ports name ns port
    local netns_batch="" bridge_batch=""
    local -a listening=()
    for entry in "${DEMO_HOSTS[@]}"; do
        read -r octet kind echo ports name <<<"$entry"
        ns=$(ns_name "$LAB_ID" "d$octet")
        netns_batch+="netns add $ns"$'\n'
        bridge_batch+="link add p$octet master br0 up type veth peer name eth0 netns $ns address $(demo_mac "$kind" "$octet")"$'\n'
    done
    ip -batch - <<<"$netns_batch"
    ip -n "$NS_BR" -batch - <<<"$bridge_batch"
    for entry in "${DEMO_HOSTS[@]}"; do
        read -r octet kind echo ports name <<<"$entry"
        ns=$(ns_name "$LAB_ID" "d$octet")
        ip -n "$ns" -batch - <<EOF
link set lo up
addr add 192.168.1.$octet/24 dev eth0
link set eth0 up
EOF
        [[ $echo == yes ]] || set_sysctl "$ns" net.ipv4.icmp_echo_ignore_all=1
        if [[ $ports != - ]]; then
            listening=()
            for port in ${ports//,/ }; do listening+=("192.168.1.$octet:$port"); done
            listen "$ns" "${listening[@]}"
        fi
    done
}

lab_up() {
    local owner=$PPID
    LISTENER=""
    SECOND_INTERFACE=0
    DEMO=0
    MANY_HOSTS=0
    FLAT_HOSTS=0
    FORGER=0
    NEIGHBOUR_LOAD=0
    BUSY_LAN=0
    LOSS=0
    NEWCOMER=0
    NAME_HOSTS=0
    local down_interface=0 ping_group=0
    local -a pc_addresses=()
    while (($#)); do
        case $1 in
        --owner) owner=$2; shift 2 ;;
        --listener) LISTENER=$2; shift 2 ;;
        --second-interface) SECOND_INTERFACE=1; shift ;;
        --down-interface) down_interface=1; shift ;;
        --pc-address) pc_addresses+=("$2"); shift 2 ;;
        --ping-group) ping_group=1; shift ;;
        --demo) DEMO=1; shift ;;
        --many-hosts) MANY_HOSTS=$2; shift 2 ;;
        --flat16) FLAT_HOSTS=$2; shift 2 ;;
        --busy-lan) BUSY_LAN=$2; shift 2 ;;
        --loss) LOSS=$2; shift 2 ;;
        --forger) FORGER=1; shift ;;
        --neighbour-load) NEIGHBOUR_LOAD=$2; shift 2 ;;
        --newcomer) NEWCOMER=1; shift ;;
        --name-hosts) NAME_HOSTS=1; shift ;;
        *) die "unknown option: $1" ;;
        esac
    done
    [[ $owner =~ ^[0-9]+$ ]] || die "--owner needs a process id"
    [[ $MANY_HOSTS =~ ^[0-9]+$ ]] && ((MANY_HOSTS <= 2000)) || die "--many-hosts needs a count up to 2000"
    [[ $FLAT_HOSTS =~ ^[0-9]+$ ]] && ((FLAT_HOSTS <= 5000)) || die "--flat16 needs a count up to 5000"
    [[ $BUSY_LAN =~ ^[0-9]+$ ]] && ((BUSY_LAN <= 150)) || die "--busy-lan needs a count up to 150"
    ((BUSY_LAN == 0 || DEMO == 0)) || die "--busy-lan and --demo share addresses"
    [[ $LOSS =~ ^[0-9]+$ ]] && ((LOSS <= 100)) || die "--loss needs a percentage, 0 to 100"
    if ((LOSS > 0)) && ! command -v nft >/dev/null; then
        echo "lab.sh: --loss needs nft (tools/install-deps.sh); skipped" >&2
        exit $SKIP_STATUS
    fi
    [[ $NEIGHBOUR_LOAD =~ ^[0-9]+$ ]] && ((NEIGHBOUR_LOAD <= 2000)) ||
        die "--neighbour-load needs a count up to 2000"

    if [[ $(id -u) -ne 0 ]]; then
        echo "lab.sh: the lab needs root (network namespaces); skipped" >&2
        exit $SKIP_STATUS
    fi
    if ! command -v ip >/dev/null || ! ip netns list >/dev/null 2>&1; then
        echo "lab.sh: 'ip netns' is not available; skipped" >&2
        exit $SKIP_STATUS
    fi
    LISTENER=$(find_listener)
    lab_sweep

    LAB_ID="$owner-$(od -An -N3 -tx1 /dev/urandom | tr -d ' \n')"
    STATE_DIR="$STATE_ROOT/$LAB_ID"
    NS_BR=$(ns_name "$LAB_ID" br)
    NS_PC=$(ns_name "$LAB_ID" pc)
    NS_RT=$(ns_name "$LAB_ID" rt)
    ECHO_MODE=raw
    ((ping_group)) && ECHO_MODE=datagram

    # From here on a failure removes what was built so far.
    trap 'status=$?; lab_down "$LAB_ID"; exit $status' EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    mkdir -p "$STATE_DIR"

    if ! ip netns add "$NS_BR" 2>/dev/null; then
        echo "lab.sh: cannot create network namespaces; skipped" >&2
        exit $SKIP_STATUS
    fi
    local ns
    for ns in pc rt r2 h10 h30 h31 h40 h50; do
        ip netns add "$(ns_name "$LAB_ID" $ns)"
    done
    for ns in $(lab_namespaces "$LAB_ID"); do
        ip -n "$ns" link set lo up
    done
    ip -n "$NS_BR" link add br0 type bridge forward_delay 0
    ip -n "$NS_BR" link set br0 up

    # The PC first, so its eth0 gets the lowest index after lo.
    attach "$NS_PC" p20 02:10:00:00:00:20 192.168.1.20/24
    local cidr
    for cidr in "${pc_addresses[@]}"; do
        ip -n "$NS_PC" addr add "$cidr" dev eth0
    done
    ip -n "$NS_PC" -6 addr add fd00:1ab::20/64 dev eth0 nodad
    ((SECOND_INTERFACE)) && pc_interface eth1 s77 02:10:00:00:77:05 10.77.0.5/24 up
    ((down_interface)) && pc_interface eth2 s88 02:10:00:00:88:05 10.88.0.5/24 down
    ip -n "$NS_PC" route add default via 192.168.1.1
    ((ping_group)) && set_sysctl "$NS_PC" "net.ipv4.ping_group_range=0 2147483647"
    write_pc_files

    attach "$(ns_name "$LAB_ID" h10)" p10 02:10:00:00:00:10 192.168.1.10/24
    attach "$(ns_name "$LAB_ID" h30)" p30 02:3a:7d:00:00:30 192.168.1.30/24
    attach "$(ns_name "$LAB_ID" h31)" p31 02:3a:7d:00:00:31 192.168.1.31/24
    attach "$(ns_name "$LAB_ID" h40)" p40 02:10:00:00:00:40 192.168.1.40/24
    attach "$(ns_name "$LAB_ID" h50)" p50 02:10:00:00:00:50 192.168.1.50/24
    set_sysctl "$(ns_name "$LAB_ID" h50)" net.ipv4.icmp_echo_ignore_all=1
    listen "$(ns_name "$LAB_ID" h30)" "192.168.1.30:$SERVICE_PORT"
    listen "$(ns_name "$LAB_ID" h40)" "192.168.1.40:$SERVICE_PORT"
    build_router
    ((DEMO)) && build_demo_hosts
    ((MANY_HOSTS > 0)) && build_many_hosts "$MANY_HOSTS"
    ((FLAT_HOSTS > 0)) && build_flat_hosts "$FLAT_HOSTS"
    ((BUSY_LAN > 0)) && build_busy_lan "$BUSY_LAN"
    ((FORGER)) && build_forger
    ((NAME_HOSTS)) && build_name_hosts
    ((NEIGHBOUR_LOAD > 0)) && build_neighbour_load "$NEIGHBOUR_LOAD"
    ((NEWCOMER)) && build_newcomer
    listeners_ready
    # Last: nothing above waits through a lossy switch.
    ((LOSS > 0)) && set_loss "$NS_BR" "$LOSS"

    write_env
    trap - EXIT INT TERM
    echo "$LAB_ID"
}

# The newcomer: a maker device outside the LAN's network, link down.
build_newcomer() {
    local ns
    ns=$(ns_name "$LAB_ID" d77)
    ip netns add "$ns"
    ip -n "$ns" link set lo up
    attach "$ns" p77 02:3a:7d:00:00:77 192.168.77.9/24
    ip -n "$ns" link set eth0 down
}

# Runs qamo-lab-announce in the newcomer's namespace, nowhere else.
lab_announce() {
    local id=$1 ns program
    shift
    [[ ${1:-} == -- ]] && shift
    [[ $id =~ ^[0-9]+-[0-9a-f]+$ ]] || die "not a lab id: $id"
    ns=$(ns_name "$id" d77)
    lab_namespaces "$id" | grep -qx "$ns" || die "lab $id has no newcomer (up --newcomer)"
    program=${QAMO_LAB_ANNOUNCE:-${QAMO_BUILD_DIR:-$REPO_DIR/build}/tools/qamo-lab-announce}
    [[ -x $program ]] || die "qamo-lab-announce not found: build it, or set QAMO_LAB_ANNOUNCE"
    ip netns exec "$ns" "$program" "$@"
}

lab_exec() {
    local id=$1
    shift
    [[ ${1:-} == -- ]] && shift
    local env_file="$STATE_ROOT/$id/env"
    [[ -f $env_file ]] || die "no lab $id"
    # shellcheck disable=SC1090
    source "$env_file"
    exec ip netns exec "$QAMO_LAB_PC_NS" "$@"
}

# The namespace of the LAN host 192.168.1.OCTET: the router, a standard host
# or a demo host.
host_namespace() {
    local id=$1 octet=$2
    case $octet in
    1) ns_name "$id" rt ;;
    10 | 30 | 31 | 40 | 50 | 90 | 91 | 92) ns_name "$id" "h$octet" ;;
    *) ns_name "$id" "d$octet" ;;
    esac
}

lab_host_link() {
    local id=$1 octet=$2 state=$3 ns
    [[ $id =~ ^[0-9]+-[0-9a-f]+$ ]] || die "not a lab id: $id"
    [[ $octet =~ ^[0-9]+$ ]] || die "host-link: the host's last octet, e.g. 13"
    [[ $state == up || $state == down ]] || die "host-link: up or down"
    ns=$(host_namespace "$id" "$octet")
    lab_namespaces "$id" | grep -qx "$ns" || die "no host 192.168.1.$octet in lab $id"
    ip -n "$ns" link set eth0 "$state"
}

main() {
    local command=${1:-}
    (($#)) && shift
    case $command in
    up) lab_up "$@" ;;
    down) lab_down "${1:?lab id}" ;;
    env) cat "$STATE_ROOT/${1:?lab id}/env" ;;
    exec) lab_exec "${1:?lab id}" "${@:2}" ;;
    announce) lab_announce "${1:?lab id}" "${@:2}" ;;
    host-link) lab_host_link "${1:?lab id}" "${2:?host octet}" "${3:?up or down}" ;;
    host-mac) lab_host_mac "${1:?lab id}" "${2:?host octet}" "${3:?MAC}" ;;
    host-address) lab_host_address "${1:?lab id}" "${2:?host octet}" "${3:?address}" "${4:?add or del}" ;;
    loss) lab_loss "${1:?lab id}" "${2:?percent}" ;;
    list) lab_ids ;;
    sweep) lab_sweep ;;
    *) sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//' >&2; exit 2 ;;
    esac
}

main "$@"
