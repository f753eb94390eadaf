#!/usr/bin/env bash
# Runs one command inside a fresh lab and removes the lab afterwards, on every
# exit path (normal end, failure, Ctrl-C, termination).
#
#   with-lab.sh [LAB OPTIONS] -- COMMAND ARGS...
#
# LAB OPTIONS are those of "lab.sh up" (see lab.sh for the lab's layout).
# COMMAND runs in the lab's PC namespace through "ip netns exec", so the lab's
# /etc/netns/<pc>/hosts and resolv.conf apply, with the QAMO_LAB_* variables
# of the lab in its environment. The exit status is COMMAND's; 77 means the
# lab could not be built here (not root, no network namespaces).
# Example: tests/lab/with-lab.sh -- build/tools/echo-bench
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
options=()
while (($#)) && [[ $1 != -- ]]; do
    options+=("$1")
    shift
done
if [[ ${1:-} != -- || $# -lt 2 ]]; then
    sed -n '2,/^set -uo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//' >&2
    exit 2
fi
shift

lab_id=""
builder=""
child=""
id_file=$(mktemp)
remove_lab() {
    local pid
    # Whatever still runs for the lab ends first: the builder removes its
    # half-built lab itself when terminated.
    for pid in $builder $child; do
        kill -TERM "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    [[ -n $lab_id ]] || lab_id=$(cat "$id_file" 2>/dev/null)
    [[ -z $lab_id ]] || "$here/lab.sh" down "$lab_id"
    rm -f "$id_file"
}
trap remove_lab EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Built in the background and waited for, so that a signal to this script is
# handled at once, also while the lab is being built.
"$here/lab.sh" up --owner $$ "${options[@]}" >"$id_file" &
builder=$!
wait "$builder"
status=$?
builder=""
((status == 0)) || exit $status
lab_id=$(<"$id_file")

eval "$("$here/lab.sh" env "$lab_id")"
# Started in the background and waited for, so that a signal to this script
# is handled at once rather than after the command has ended. The explicit
# "<&0" keeps this script's standard input for COMMAND (bash gives background
# commands /dev/null otherwise), so interactive commands such as a shell work.
ip netns exec "$QAMO_LAB_PC_NS" "$@" <&0 &
child=$!
wait "$child"
status=$?
child=""
exit $status
