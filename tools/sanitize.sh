#!/usr/bin/env bash
# Clang build with AddressSanitizer and UBSan: the core tests, the window tests, then the book
# reader's fuzzer and the settings and window-state readers', on their seed corpora, each for a
# fixed number of runs from a fixed seed (about 60, 10 and 10 seconds here), so that a run finds
# the same inputs every time and cannot fail by chance. Any failure or crash fails the script.
# tools/fuzz-long.sh runs them for longer, from random seeds. ZANFLOR_JOBS limits the parallel
# jobs of its builds and tests.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build-clang
jobs=${ZANFLOR_JOBS:-$(nproc)}
CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZANFLOR_GUI=OFF -DZANFLOR_BENCH=OFF -DZANFLOR_SANITIZE=ON -DZANFLOR_FUZZ=ON
cmake --build "$dir" -j "$jobs" --target zanflor_core_tests zanflor-cli \
    zanflor_stream_fuzz zanflor_settings_fuzz zanflor_windows_fuzz
export LANG=C.UTF-8 TZ=UTC ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1
# Readable stacks in a report (llvm-14 is installed by the set-up).
if [ -x /usr/lib/llvm-14/bin/llvm-symbolizer ]; then
    export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer
fi
(cd "$dir" && ctest --output-on-failure -j "$jobs")
# The window tests under the same sanitizers, in a build of their own with the windows on.
gui=build-clang-ui
CC=clang CXX=clang++ cmake -S . -B "$gui" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZANFLOR_GUI=ON -DZANFLOR_BENCH=OFF -DZANFLOR_SANITIZE=ON
cmake --build "$gui" -j "$jobs" --target zanflor_ui_tests
(cd "$gui" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs" -R '^ui\.')
# A fuzzer adds what it finds to a scratch copy of its corpus; the committed seeds stay as they are.
# Its log goes to a file (the readers' warnings go to standard error), shown in part on failure.
fuzz() { # target runs seed-folder
    local work="$dir/fuzz-$1" log="$dir/fuzz-$1.log"
    rm -rf "$work" && mkdir -p "$work" && cp "$3"/* "$work/"
    echo "fuzzing $1 for $2 runs"
    if ! "$dir/tests/zanflor_$1_fuzz" -seed=1 -runs="$2" -max_len=65536 -rss_limit_mb=2048 \
        -timeout=10 -print_final_stats=1 -artifact_prefix="$dir/fuzz-$1-" "$work" >"$log" 2>&1; then
        grep -v '^\(INFO\|#\)' "$log" | tail -60
        echo "fuzzer $1 failed; full log in $log" >&2
        return 1
    fi
    grep -E '^(Done|stat::number_of_executed_units)' "$log" || true
}
fuzz stream 60000 tests/fuzz/corpus
fuzz settings 50000 tests/fuzz/settings
fuzz windows 400000 tests/fuzz/windows
