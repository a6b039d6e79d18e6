#!/usr/bin/env bash
# Times zanflor-cli commands from outside, start to exit, as a user runs them: the median and the
# fastest of RUNS runs, with the largest resident set (the machine's load spreads single runs).
#   bench/time-cli.sh CLI BOOK [RUNS]      (a book: build/bench/MakeBenchBook 100000 FILE)
set -euo pipefail
cli=$1 book=$2 runs=${3:-9}
for cmd in check balance; do
    out=()
    for _ in $(seq "$runs"); do
        out+=("$( { /usr/bin/time -f "%e %M" "$cli" "$cmd" "$book" >/dev/null; } 2>&1 | tail -1)")
    done
    printf '%s\n' "${out[@]}" | sort -n | awk -v cmd="$cmd" -v n="$runs" '
        { t[NR] = $1; if ($2 > m) m = $2 }
        END { printf "%-8s median %.2f s, fastest %.2f s, max RSS %d MB (%d runs)\n",
                     cmd, t[int((n + 1) / 2)], t[1], m / 1024, n }'
done
# carry writes the next year's book into a scratch folder (a book that can be carried:
# MakeBenchBook 100000 FILE 1000 recorded).
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
out=()
for _ in $(seq "$runs"); do
    rm -f "$scratch"/next.dfm*
    out+=("$( { /usr/bin/time -f "%e %M" "$cli" carry "$book" "$scratch/next.dfm" >/dev/null; } 2>&1 | tail -1)")
done
printf '%s\n' "${out[@]}" | sort -n | awk -v n="$runs" '
    { t[NR] = $1; if ($2 > m) m = $2 }
    END { printf "carry    median %.2f s, fastest %.2f s, max RSS %d MB (%d runs)\n",
                 t[int((n + 1) / 2)], t[1], m / 1024, n }'
