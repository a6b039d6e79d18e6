#!/usr/bin/env bash
# Fails when a C++ file of the tree deviates from .clang-format; `cmake --build build --target
# format` (or clang-format -i FILE) mends it.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "clang-format is missing: run tools/setup.sh" >&2; exit 1; }
mapfile -t files < <(git ls-files -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h')
if ! clang-format --dry-run --Werror "${files[@]}" 2>/tmp/zanflor-format.$$; then
    grep -E ': (error|warning):' /tmp/zanflor-format.$$ | cut -d: -f1 | sort -u >&2
    rm -f /tmp/zanflor-format.$$
    echo "clang-format: the files above deviate from .clang-format" >&2
    exit 1
fi
rm -f /tmp/zanflor-format.$$
