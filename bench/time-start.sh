#!/usr/bin/env bash
# Times the program's start from outside: a copy of zanflor in a scratch program folder with
# BOOK as its Data1.dfm, under its own Xvfb, from the start of the process until the explorer
# shows the book's file in its title, and until it has taken a click on its tree; the medians
# close the output (the machine's load spreads single runs widely). The click figure includes
# some 0.1 s of xdotool's own process starts and round trips.
#   bench/time-start.sh ZANFLOR BOOK [RUNS]      (a book: build/bench/MakeBenchBook 100000 FILE)
# Every wait gives up after TIME_START_TIMEOUT seconds (default 60).
set -euo pipefail
bin=$1 book=$2 runs=${3:-5}
dir=$(mktemp -d)
cp "$bin" "$dir/zanflor"
cp "$book" "$dir/Data1.dfm"
timeout=${TIME_START_TIMEOUT:-60} # seconds any one wait may take
# Xvfb picks a free display itself and writes its number once it accepts clients.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" >/dev/null 2>&1 &
xvfb=$!
pid=
trap 'kill $pid $xvfb 2>/dev/null; rm -rf "$dir"' EXIT
deadline=$(($(date +%s) + timeout))
until grep -q '^[0-9]' "$dir/display"; do
    kill -0 "$xvfb" 2>/dev/null || { echo "Xvfb did not start" >&2; exit 1; }
    [ "$(date +%s)" -lt "$deadline" ] || { echo "Xvfb gave no display" >&2; exit 1; }
    sleep 0.05
done
export DISPLAY=:$(head -n1 "$dir/display")
shown=() taken=()
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
for _ in $(seq "$runs"); do
    rm -f "$dir"/*.dfi "$dir"/*.df1
    t0=$(date +%s%N)
    "$dir/zanflor" --data-dir "$dir" 2>/dev/null &
    pid=$!
    w=
    deadline=$(($(date +%s) + timeout))
    while [ -z "$w" ]; do
        kill -0 "$pid" 2>/dev/null || { echo "zanflor ended before showing the book" >&2; exit 1; }
        [ "$(date +%s)" -lt "$deadline" ] || { echo "no explorer within ${timeout}s" >&2; exit 1; }
        for c in $(xdotool search --onlyvisible --pid "$pid" --name . 2>/dev/null); do
            case "$(xdotool getwindowname "$c" 2>/dev/null)" in *Data1.dfm*) w=$c ;; esac
        done
    done
    t1=$(date +%s%N)
    xdotool mousemove --window "$w" 60 140 click 1 2>/dev/null
    xdotool getwindowname "$w" >/dev/null 2>&1 # a round trip: the click has been taken
    t2=$(date +%s%N)
    shown+=($(( (t1 - t0) / 1000000 ))) taken+=($(( (t2 - t0) / 1000000 )))
    echo "explorer with the book ${shown[-1]} ms, click taken ${taken[-1]} ms"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    pid=
done
echo "median of $runs: explorer with the book $(median "${shown[@]}") ms, click taken $(median "${taken[@]}") ms"
