#!/usr/bin/env bash
# The style check must fail on a misformatted source, or it checks nothing.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$root/tests/style/misformatted.cpp.txt" "$work/Misformatted.cpp"
status=0
"$root/tools/check-format.sh" "$work/Misformatted.cpp" >/dev/null 2>&1 || status=$?
if ((status == 77)); then exit 77; fi
if ((status == 0)); then
    echo "the style check passed a misformatted file" >&2
    exit 1
fi
echo "misformatted file rejected (status $status)"
