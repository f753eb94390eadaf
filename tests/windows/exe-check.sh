#!/usr/bin/env bash
# Runs qamo-ip.exe under Wine and checks what a user sees on a pipe: the
# version, the help with its umlauts as UTF-8, CR LF line ends, and the exit
# statuses of bad input and of a PC without an address. Started by
# tools/wine-run.sh --shell (a fresh prefix, a namespace with loopback only),
# which sets WINE.
set -uo pipefail

exe=$1
failures=0
check() {  # description, then a command that must succeed
    local what=$1
    shift
    if ! "$@"; then
        echo "exe-check: FAILED: $what" >&2
        failures=$((failures + 1))
    fi
}

# Runs the program; its stdout, stderr and status land in out, err, status.
run() {
    "$WINE" "$exe" "$@" >"$tmp/out" 2>"$tmp/err"
    status=$?
    out=$(tr -d '\r' <"$tmp/out")
    err=$(tr -d '\r' <"$tmp/err")
}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

run --version
check "--version prints the version" [ "$status" = 0 -a "$(head -1 <<<"$out")" = "qamo-ip 0.1.0" ]

run --help
check "--help exits 0" [ "$status" = 0 ]
check "--help shows umlauts as UTF-8" grep -q $'Ohne Befehl \xc3\xb6ffnet qamo-ip' "$tmp/out"
check "lines end in CR LF on a pipe" grep -q $'\r$' "$tmp/out"
check "no bare LF on a pipe" [ "$(grep -c $'[^\r]$' "$tmp/out")" = 0 ]

run scan 10.0.0.1
check "a scan without its end address is bad input" [ "$status" = 2 -a -z "$out" ]
check "bad input names what is missing" grep -q "braucht eine Start- und eine Endadresse" <<<"$err"

run scan 10.0.0.1 10.0.0.256
check "an octet above 255 is bad input" [ "$status" = 2 -a -z "$out" ]

# An argument with an umlaut arrives whole and comes back as UTF-8.
run scan 10.0.0.1 10.0.0.2 --output $'Z:\\fehlt\\b\xc3\xbcro.txt'
check "an output file in a missing folder is refused" [ "$status" = 2 -a -z "$out" ]
check "the file name keeps its umlaut" grep -q $'b\xc3\xbcro.txt: das Verzeichnis fehlt' <<<"$err"

run lookup
check "an unknown command is bad input" [ "$status" = 2 ]

run scan 10.0.0.1 10.0.0.2 --bogus
check "an unknown option is bad input" [ "$status" = 2 ]

# Loopback only: no address of this PC.
run addresses
check "addresses without an IPv4 address fails" [ "$status" = 1 ]
check "and says so" grep -q "Keine IPv4-Adresse" <<<"$err"

((failures == 0)) && echo "exe-check: all checks passed"
exit $((failures > 0))
