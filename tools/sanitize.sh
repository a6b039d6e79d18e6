#!/usr/bin/env bash
# Clang build with AddressSanitizer and UBSan: the core tests, the window tests, then the stream
# reader's fuzzer for 60 seconds on its seed corpus. Any failure or crash fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build-clang
CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZANFLOR_GUI=OFF -DZANFLOR_BENCH=OFF -DZANFLOR_SANITIZE=ON -DZANFLOR_FUZZ=ON
cmake --build "$dir" -j "$(nproc)" --target zanflor_core_tests zanflor-cli zanflor_stream_fuzz
export LANG=C.UTF-8 TZ=UTC ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1
# Readable stacks in a report (llvm-14 is installed by the set-up).
if [ -x /usr/lib/llvm-14/bin/llvm-symbolizer ]; then
    export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer
fi
(cd "$dir" && ctest --output-on-failure -j "$(nproc)")
# The window tests under the same sanitizers, in a build of their own with the windows on.
gui=build-clang-ui
CC=clang CXX=clang++ cmake -S . -B "$gui" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZANFLOR_GUI=ON -DZANFLOR_BENCH=OFF -DZANFLOR_SANITIZE=ON
cmake --build "$gui" -j "$(nproc)" --target zanflor_ui_tests
(cd "$gui" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)" -R '^ui\.')
# The fuzzer adds what it finds to a scratch copy of the corpus; the committed seeds stay as they are.
work="$dir/fuzz-corpus"
rm -rf "$work" && mkdir -p "$work" && cp tests/fuzz/corpus/* "$work/"
"$dir/tests/zanflor_stream_fuzz" -max_total_time=60 -max_len=65536 -rss_limit_mb=2048 -timeout=10 \
    -print_final_stats=1 "$work"
