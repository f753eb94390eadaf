#!/usr/bin/env bash
# The boundary of qamo-ip under sudo, checked through real sudo by an
# unprivileged user (nobody, allowed this qamo-ip alone for the length of the
# check through a sudoers file of its own):
# - --output cannot write where the calling user cannot, and writes as that
#   user where it can;
# - a probe helper killed (SIGKILL) or stopped (SIGSTOP) while a one-at-a-time
#   scan, a parallel scan or a free search runs: the command fails (exit
#   status 1, the helper's message), prints no address as free that answers,
#   ends within a generous bound and leaves no helper behind.
# Runs inside a lab only, as root:
#
#   tests/lab/with-lab.sh -- tests/lab/helper-check.sh build/app/qamo-ip
#
# Exit status 0 when all checks hold, 1 otherwise, 77 when sudo is missing.
set -uo pipefail

qamo_ip=$(realpath "${1:-build/app/qamo-ip}")
own_namespace=$(ip netns identify $$ 2>/dev/null || true)
if [[ -z ${QAMO_LAB_PC_NS:-} || $own_namespace != "$QAMO_LAB_PC_NS" ]]; then
    echo "helper-check.sh: not inside a lab's PC namespace; nothing scanned" >&2
    exit 2
fi
if [[ $(id -u) -ne 0 ]] || ! command -v sudo >/dev/null; then
    echo "helper-check.sh: needs root and sudo (tools/install-deps.sh)" >&2
    exit 77
fi

user=nobody
work=$(mktemp -d)
chmod 755 "$work"
rule=/etc/sudoers.d/qamo-lab-${QAMO_LAB_ID//[^A-Za-z0-9_-]/_}
cleanup() {
    rm -f "$rule"
    rm -rf "$work"
}
trap cleanup EXIT
echo "$user ALL=(root) NOPASSWD: $qamo_ip" >"$rule"
chmod 440 "$rule"

status=0
fail() {
    echo "helper-check.sh: $*" >&2
    status=1
}
as_user_sudo() { setpriv --reuid="$user" --regid=nogroup --clear-groups -- sudo -n "$qamo_ip" "$@"; }

# Addresses of the lab that answer: none of them may ever show as free.
answering=(192.168.1.1 192.168.1.10 192.168.1.30 192.168.1.31 192.168.1.40)

# --- --output as the calling user ---------------------------------------
mkdir -p "$work/mine" && chown "$user" "$work/mine"
if ! as_user_sudo scan 192.168.1.10 192.168.1.11 --format csv --output "$work/mine/ok.csv" 2>"$work/ok.err"; then
    fail "sudo scan with --output to the user's folder failed: $(cat "$work/ok.err")"
fi
[[ $(stat -c %U "$work/mine/ok.csv" 2>/dev/null) == "$user" ]] || fail "the report does not belong to $user"
grep -q '^192.168.1.10,1,' "$work/mine/ok.csv" || fail "the report lacks 192.168.1.10 as answering"
for target in "$work/root-only.csv" "/etc/qamo-lab-check-$$"; do
    if as_user_sudo scan 192.168.1.10 192.168.1.10 --format csv --output "$target" 2>"$work/denied.err"; then
        fail "sudo scan wrote $target, where $user may not"
    fi
    [[ ! -e $target ]] || { fail "$target was created"; rm -f "$target"; }
done
# --compare reads as the calling user too: a file it could read a moment ago
# is refused once its folder is root's alone.
as_user_sudo scan 192.168.1.10 192.168.1.10 --format json --output "$work/mine/before.json" 2>/dev/null ||
    fail "sudo scan --format json --output failed"
as_user_sudo scan 192.168.1.10 192.168.1.10 --compare "$work/mine/before.json" >/dev/null 2>&1 ||
    fail "sudo scan --compare of the user's own file failed"
chown root "$work/mine" && chmod 700 "$work/mine"
if as_user_sudo scan 192.168.1.10 192.168.1.10 --compare "$work/mine/before.json" >/dev/null 2>"$work/compare.err"; then
    fail "sudo scan read --compare from a folder $user may not enter"
fi
grep -q "Vergleichsdatei" "$work/compare.err" || fail "--compare refused without saying so: $(cat "$work/compare.err")"

# --- a lost helper -------------------------------------------------------
# The helpers below process $1 (sudo, its monitor, qamo-ip, the helpers).
helpers_of() {
    local child
    for child in $(ps -o pid= --ppid "$1"); do
        [[ $(cat "/proc/$child/comm" 2>/dev/null) == qamo-ip-probe ]] && echo "$child"
        helpers_of "$child"
    done
}

# lose_helper SIGNAL ARGS...: runs qamo-ip ARGS under sudo, sends SIGNAL to
# its helpers once they run and a second has passed, and checks the end.
lose_helper() {
    local signal=$1
    shift
    local what="$signal during '$*'"
    as_user_sudo "$@" --format csv >"$work/out.csv" 2>"$work/err.txt" &
    local run=$!
    local helpers="" tries=0
    while [[ -z $helpers ]] && ((tries++ < 200)); do
        sleep 0.05
        helpers=$(helpers_of "$run")
    done
    [[ -n $helpers ]] || fail "$what: no helper seen"
    sleep 1
    # shellcheck disable=SC2086
    kill -s "$signal" $helpers 2>/dev/null
    local sent=$SECONDS waited=0
    while kill -0 "$run" 2>/dev/null && ((waited++ < 600)); do sleep 0.1; done
    if kill -0 "$run" 2>/dev/null; then
        fail "$what: qamo-ip still runs 60 s later"
        pkill -KILL -P "$run" 2>/dev/null
        kill -KILL "$run" 2>/dev/null
    fi
    local code=0
    wait "$run" || code=$?
    echo "helper-check.sh: $what: ended $((SECONDS - sent)) s after the signal, exit status $code"
    [[ $code == 1 ]] || fail "$what: exit status $code instead of 1"
    grep -q "Hilfsprozess qamo-ip-probe" "$work/err.txt" || fail "$what: no message about the helper: $(cat "$work/err.txt")"
    local ip
    for ip in "${answering[@]}"; do
        ! grep -q "^$ip,0," "$work/out.csv" || fail "$what: $ip, which answers, printed as free"
    done
    # A helper qamo-ip could not end (kill is refused: it runs as a user of
    # its own) ends with it, by its parent-death signal; a zombie left for
    # init to reap holds nothing any more.
    local left="" pid tries=0
    while ((tries++ < 50)); do
        left=""
        for pid in $helpers; do
            local state
            state=$(sed 's/.*) //' "/proc/$pid/stat" 2>/dev/null | cut -c1)
            [[ -z $state || $state == Z ]] || left+=" $pid"
        done
        [[ -n $left ]] || break
        sleep 0.1
    done
    [[ -z $left ]] || fail "$what: helper$left still there after qamo-ip ended"
    # shellcheck disable=SC2086
    [[ -z $left ]] || kill -KILL $left 2>/dev/null
}

for signal in KILL STOP; do
    # One at a time: 59 addresses, most of them silent (500 ms each).
    lose_helper "$signal" scan 192.168.1.2 192.168.1.60
    # Parallel, slowed down to 10 ARP requests a second.
    lose_helper "$signal" scan 192.168.1.0/24 --parallel --rate 10
    # The free search, one at a time.
    lose_helper "$signal" free 40
done

((status == 0)) && echo "helper-check.sh: all checks hold"
exit $status
