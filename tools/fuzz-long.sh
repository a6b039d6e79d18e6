#!/usr/bin/env bash
# Optional: runs every fuzz target for longer than tools/sanitize.sh does, each on a corpus kept
# between runs in build-clang/fuzz-long/ (seeded from the committed corpora), with several jobs.
#   tools/fuzz-long.sh [SECONDS-PER-TARGET [JOBS [TARGET...]]]    defaults: 3600, nproc/2, all
# Crashes are written to build-clang/fuzz-long/crashes/; the script fails when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-3600}
jobs=${2:-$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))}
shift $(( $# > 2 ? 2 : $# ))
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(stream settings windows)
dir=build-clang
CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZANFLOR_GUI=OFF -DZANFLOR_BENCH=OFF -DZANFLOR_SANITIZE=ON -DZANFLOR_FUZZ=ON >/dev/null
cmake --build "$dir" -j "$(nproc)" --target $(printf 'zanflor_%s_fuzz ' "${targets[@]}")
export LANG=C.UTF-8 TZ=UTC ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1
if [ -x /usr/lib/llvm-14/bin/llvm-symbolizer ]; then
    export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer
fi
seeds() {
    case "$1" in
    stream) echo tests/fuzz/corpus ;;
    *) echo "tests/fuzz/$1" ;;
    esac
}
long="$dir/fuzz-long"
mkdir -p "$long/crashes"
failed=0
for t in "${targets[@]}"; do
    corpus="$long/$t"
    mkdir -p "$corpus" && cp -n "$(seeds "$t")"/* "$corpus/"
    echo "fuzzing $t for $seconds s with $jobs jobs (logs in $long/$t-*.log)"
    # -fork keeps going after a crash and collects every distinct one.
    if ! "$dir/tests/zanflor_${t}_fuzz" -fork="$jobs" -ignore_crashes=1 -max_total_time="$seconds" \
        -max_len=65536 -rss_limit_mb=2048 -timeout=10 -artifact_prefix="$long/crashes/$t-" \
        "$corpus" >"$long/$t-fuzz.log" 2>&1; then
        failed=1
    fi
    grep -E '^(#[0-9]+: cov|INFO: fuzzed|Done)' "$long/$t-fuzz.log" | tail -2 || true
done
if compgen -G "$long/crashes/*" >/dev/null; then
    echo "crashes found:" >&2
    ls -l "$long/crashes" >&2
    exit 1
fi
exit $failed
