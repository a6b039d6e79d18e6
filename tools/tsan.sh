#!/usr/bin/env bash
# ThreadSanitizer over the program's two threads besides the main one: the core tests; the
# command line on a large book, whose read starts the memory preparation thread (and a resave
# that must give the same bytes); the window tests, where the start's early read runs beside
# Qt's start, with Qt's own threads suppressed (tools/tsan.supp). ./test.sh runs it when
# ZANFLOR_TSAN=1. Any report fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build-tsan
jobs=${ZANFLOR_JOBS:-$(nproc)}
CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZANFLOR_GUI=ON -DZANFLOR_BENCH=ON -DZANFLOR_TSAN=ON >/dev/null
cmake --build "$dir" -j "$jobs" --target zanflor_core_tests zanflor_ui_tests zanflor-cli \
    MakeBenchBook
export LANG=C.UTF-8 TZ=UTC
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tools/tsan.supp"
if [ -x /usr/lib/llvm-14/bin/llvm-symbolizer ]; then
    export TSAN_OPTIONS="$TSAN_OPTIONS external_symbolizer_path=/usr/lib/llvm-14/bin/llvm-symbolizer"
fi
(cd "$dir" && ctest --output-on-failure -j "$jobs" -R '^core\.')

book=$dir/large.dfm
[ -s "$book" ] || "$dir/bench/MakeBenchBook" 100000 "$book" >/dev/null
for cmd in check balance; do
    echo "zanflor-cli $cmd on $(basename "$book")"
    "$dir/src/cli/zanflor-cli" "$cmd" "$book" >/dev/null
done
rm -f "$dir/large-again.dfm"
"$dir/src/cli/zanflor-cli" resave "$book" "$dir/large-again.dfm" >/dev/null
cmp "$book" "$dir/large-again.dfm"

# Left out: the tests that start pdftotext through QProcess, whose fork trips a check of clang
# 14's ThreadSanitizer runtime itself (ForkAfter, before the child runs anything of ours); a new
# test of that kind joins this list.
forking='SettlePdfTest\.SavesEveryCaption|SheetFitPdfTest\.|SchedulePagesTest\.ThePdfPrints'
forking+='|SettleWindowTest\.PreviewDrawsTheFourPages'
(cd "$dir" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs" -R '^ui\.' \
    -E "$forking")
