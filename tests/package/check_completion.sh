#!/usr/bin/env bash
# The bash completion of qamo-ip, run without the bash-completion package:
# its helpers are replaced by small stand-ins, and each case checks the words
# offered for one command line (the cursor at its end).
# Usage: check_completion.sh COMPLETION_FILE
set -uo pipefail

_init_completion() {
  words=("${COMP_WORDS[@]}")
  cword=$COMP_CWORD
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=${COMP_WORDS[COMP_CWORD - 1]}
}
_filedir() { COMPREPLY=(FILE); }
compopt() { :; }
# shellcheck source=/dev/null
source "$1"

failures=0
# expect "LINE" "OFFERED WORDS": LINE is split at blanks; a trailing blank
# starts an empty word.
expect() {
  local line=$1 wanted=$2
  read -r -a COMP_WORDS <<<"$line"
  [[ $line == *' ' ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _qamo_ip
  local offered="${COMPREPLY[*]}"
  if [[ $offered != "$wanted" ]]; then
    echo "FAIL: '$line' offers '$offered', expected '$wanted'"
    failures=$((failures + 1))
  fi
}

expect "qamo-ip " "addresses servers scan free watch --help -h --version -V"
expect "qamo-ip watch --p" "--passive"
expect "qamo-ip watch -f " "table json"
expect "qamo-ip watch --interval " ""
expect "qamo-ip sc" "scan"
expect "qamo-ip scan --f" "--format"
expect "qamo-ip scan -f " "table protocol csv json"
expect "qamo-ip scan --format c" "csv"
expect "qamo-ip scan -N --show r" "reachable"
expect "qamo-ip scan --show reachable,f" "reachable,free"
expect "qamo-ip servers --profile P" "Public Priv192 Prot194"
expect "qamo-ip servers --" "--profile --format --help"
expect "qamo-ip free --b" "--base"
expect "qamo-ip free 3 --c" ""
expect "qamo-ip scan --compare " "FILE"
expect "qamo-ip scan -o " "FILE"
# After the command, a word that is no option gets nothing (an address).
expect "qamo-ip scan 192" ""

if ((failures)); then
  echo "$failures case(s) failed"
  exit 1
fi
echo "all completion cases passed"
