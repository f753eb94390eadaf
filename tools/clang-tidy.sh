#!/usr/bin/env bash
# Runs the checks of .clang-tidy over every source of the project: the Linux
# sources with the compile commands of build/, the Windows-only sources
# (*_windows.cpp, app/windows/, tests/windows/) with those of build-windows/,
# read by clang for the MinGW-w64 target and headers. Both trees must have
# been built (generated headers), e.g. with tools/build-windows.sh; this
# switches their compile commands on when they are not yet.
#
#   tools/clang-tidy.sh [linux|windows]   (both without an argument)
#   tools/clang-tidy.sh gate              the command layer and the probe
#                                         helper only; fails on any finding
#                                         (tools/test.sh runs this)
#
# Qt's generated sources and the wall cases (tests/walls/, which fail to
# compile on purpose) are left out. Prints the findings.
set -euo pipefail
cd "$(dirname "$0")/.."

folders='(app|cli|layout|net|platform|present|probe|scan|tests|tools|widgets)'
skip='(_autogen|/tests/walls)/'
which=${1:-both}

commands_of() {
    local tree=$1
    if [[ ! -f $tree/CMakeCache.txt ]]; then
        echo "clang-tidy.sh: build $tree first" >&2
        exit 2
    fi
    [[ -f $tree/compile_commands.json ]] || cmake -S . -B "$tree" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
}

if [[ $which == gate ]]; then
    commands_of build
    findings=$(run-clang-tidy -quiet -p build "^(?!.*$skip).*/(present|probe)/" 2>&1 |
               grep -E '(warning|error): ' || true)
    if [[ -n $findings ]]; then
        echo "$findings"
        exit 1
    fi
    echo "clang-tidy: no findings in present/ and probe/"
    exit 0
fi
if [[ $which == both || $which == linux ]]; then
    commands_of build
    run-clang-tidy -quiet -p build "^(?!.*$skip).*/$folders/"
fi
if [[ $which == both || $which == windows ]]; then
    commands_of build-windows
    gcc_dir=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")
    extra=(--target=x86_64-w64-mingw32 -nostdinc++
           "-isystem$gcc_dir/include/c++" "-isystem$gcc_dir/include/c++/x86_64-w64-mingw32"
           "-isystem$gcc_dir/include/c++/backward" -isystem/usr/x86_64-w64-mingw32/include)
    run-clang-tidy -quiet -p build-windows "${extra[@]/#/-extra-arg=}" \
        "^(?!.*$skip).*/((app|tests)/windows/[^/]*|$folders/[^/]*_windows)\.cpp$"
fi
