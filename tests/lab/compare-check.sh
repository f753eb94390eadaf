#!/usr/bin/env bash
# "What changed" in the demo LAN: scans a part of it in JSON, takes one host's
# link down, scans again with --compare and checks that exactly that host is
# named as gone, and that the JSON documents hold what the LAN has.
# Runs inside the demo LAN only:
#
#   tests/lab/with-lab.sh --demo -- tests/lab/compare-check.sh build/app/qamo-ip
#
# Exit status 0 when all checks hold, 1 otherwise.
set -euo pipefail

qamo_ip=${1:-qamo-ip}
here=$(cd "$(dirname "$0")" && pwd)
# As demo-check.sh: nothing is scanned unless this shell sits in the lab.
if [[ ${QAMO_LAB_DEMO:-0} != 1 ]]; then
    echo "compare-check.sh: runs only inside the demo LAN (with-lab.sh --demo)" >&2
    exit 2
fi
own_namespace=$(ip netns identify $$ 2>/dev/null || true)
if [[ -z ${QAMO_LAB_PC_NS:-} || $own_namespace != "$QAMO_LAB_PC_NS" ]]; then
    echo "compare-check.sh: not inside the demo LAN's PC namespace; nothing scanned" >&2
    exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() {
    echo "compare-check.sh: $*" >&2
    status=1
}

# .10-.16 are seven answering PCs and laptops with names; .13 will go.
range=(192.168.1.10 192.168.1.16)
"$qamo_ip" scan "${range[@]}" --names --service --format json --output "$work/before.json"
reachable=$(grep -c '"reachable": true' "$work/before.json" || true)
[[ $reachable == 7 ]] || fail "first scan: $reachable answering hosts instead of 7"
grep -q '"name": "buchhaltung-pc.lab.invalid"' "$work/before.json" || fail "first scan lacks .13's name"
grep -q '"tool": "qamo-ip"' "$work/before.json" || fail "first scan is no qamo-ip JSON"

# Unchanged LAN: the comparison names nobody, exit status 0 (as diff).
unchanged=0
"$qamo_ip" scan "${range[@]}" --names --service --format json --output "$work/same.json" \
    --compare "$work/before.json" >"$work/same.txt" || unchanged=$?
[[ ! -s $work/same.txt ]] || fail "unchanged LAN, yet changes: $(cat "$work/same.txt")"
[[ $unchanged == 0 ]] || fail "unchanged LAN: exit status $unchanged instead of 0"

"$here/lab.sh" host-link "$QAMO_LAB_ID" 13 down
changed=0
"$qamo_ip" scan "${range[@]}" --names --service --format json --output "$work/after.json" \
    --compare "$work/before.json" >"$work/changes.txt" || changed=$?
[[ $changed == 1 ]] || fail "a host gone: exit status $changed instead of 1"
expected=$'192.168.1.13\tweg: 02:10:00:00:00:13 buchhaltung-pc.lab.invalid'
if [[ $(cat "$work/changes.txt") != "$expected" ]]; then
    fail "after taking .13 down expected exactly one line:"
    diff <(echo "$expected") "$work/changes.txt" >&2 || true
fi
grep -q '"change": "weg"' "$work/after.json" || fail "the JSON of the second scan lacks the change"

# The protocol format prints the same line after the protocol.
"$qamo_ip" scan "${range[@]}" --names --service --compare "$work/before.json" >"$work/protocol.txt" || true
[[ $(tail -n 1 "$work/protocol.txt") == "$expected" ]] || fail "protocol output does not end with the change"

# A foreign file is refused before anything is sent (exit status 2).
echo '{"hosts": []}' >"$work/foreign.json"
set +e
"$qamo_ip" scan "${range[@]}" --compare "$work/foreign.json" >/dev/null 2>"$work/foreign.err"
refused=$?
set -e
[[ $refused == 2 ]] || fail "foreign file: exit status $refused instead of 2"

"$here/lab.sh" host-link "$QAMO_LAB_ID" 13 up
((status)) || echo "compare-check.sh: the second scan names exactly 192.168.1.13 as gone"
exit $status
