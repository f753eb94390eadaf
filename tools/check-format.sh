#!/usr/bin/env bash
# Fails when a C++ source differs from .clang-format: the tracked sources of
# the checkout, or the files named as arguments. Exit 77 (skipped) when
# clang-format is not installed.
#
#   tools/check-format.sh [FILE...]
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v clang-format >/dev/null; then
    echo "check-format.sh: clang-format is not installed" >&2
    exit 77
fi
if (($#)); then
    exec clang-format --dry-run -Werror --style=file:"$PWD/.clang-format" "$@"
fi
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
else
    # A source tree without git (an unpacked release): every source but build trees.
    find . -path './build*' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0 |
        xargs -0 clang-format --dry-run -Werror
fi
