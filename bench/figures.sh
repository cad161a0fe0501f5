#!/bin/bash
# Prints the game's performance figures as a table, one column per build
# folder, measured side by side in one run:
#
#   bench/figures.sh [BUILD_DIR...]        (default: build)
#
# Rows: one frame and one whole 4-seat round headless, a bot's re-arrangement
# of 14 cards, peak memory of headless runs, and (with a DISPLAY) the window's
# memory, threads, idle load and start-up; last the wall time of an offline
# headless run (name lookups that are never answered).
#
#   REPS=N            interleaved runs of the headless speed rows (frame, round,
#                     simulator, re-arrangement), each figure their median
#                     (default 5)
#   SIM_ROUNDS=N      rounds of the simulator's memory row (default 1000)
#   LONG_ROUNDS=N     also the simulator's peak memory over N rounds (flatness)
#   SKIP_WINDOW=1     leave out the window rows
#   SKIP_OFFLINE=1    leave out the offline row (it needs unshare -rn)
#
# The game's runs send their connectivity probe to a closed loopback port
# (the offline row: to a reserved name in a private network namespace). A
# build that lacks a program, option, setting or benchmark a row uses stops
# the script with the reason and exit status 1 before anything is measured.
set -u
cd "$(dirname "$0")/.."
BUILDS=("$@")
[ ${#BUILDS[@]} -eq 0 ] && BUILDS=(build)
SIM_ROUNDS=${SIM_ROUNDS:-1000}
REPS=${REPS:-5}
HERE=$(pwd)/bench
PY=/usr/bin/python3
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
# A tool's runs: links go to a recorder, the probe to a closed local port.
export RUMMY_UNDER_TEST=1 RUMMY_LINK_OPENER="record:$TMP/links" RUMMY_PROBE_URL=http://127.0.0.1:9/

fail() { echo "figures: $*" >&2; exit 1; }
# Whether the program's --help names the option or setting.
names() { "$1" --help 2>&1 | grep -qE -- "(^|[^[:alnum:]_-])$2([^[:alnum:]_-]|\$)"; }
for B in "${BUILDS[@]}"; do
    for p in rummy rummy-sim bench_bots; do
        [ -x "$B/$p" ] || fail "$B/$p is missing (build $B with its tools and benchmarks)"
    done
    for o in --headless --data-dir --frames --scene --seats RUMMY_PROBE_URL RUMMY_LINK_OPENER RUMMY_UNDER_TEST; do
        names "$B/rummy" "$o" || fail "$B/rummy lacks $o, which the figures use; measure a build that has it"
    done
    for o in --rounds --seats --seed --json; do
        names "$B/rummy-sim" "$o" || fail "$B/rummy-sim lacks $o, which the figures use; measure a build that has it"
    done
    LIST=$("$B/bench_bots" --benchmark_list_tests 2>/dev/null) || fail "$B/bench_bots cannot list its benchmarks"
    for bm in HeadlessRound4Seats UpdateRequiredCards14; do
        grep -q "^$bm/" <<<"$LIST" || fail "$B/bench_bots lacks the benchmark $bm, which the figures use"
    done
done

median() { sort -g | awk '{a[NR]=$1} END {if (NR) print a[int((NR+1)/2)]; else print "?"}'; }

# Peak resident memory of a command, in MB.
peak_mb() { /usr/bin/time -f %M -o "$TMP/rss" "$@" >/dev/null 2>&1; awk '{printf "%.0f", $1/1024}' "$TMP/rss"; }

# Counters of one benchmark of bench_bots, as "name=value" lines.
bench_counters() {
    "$1/bench_bots" --benchmark_filter="^$2/" --benchmark_format=json 2>/dev/null |
        $PY -c 'import json,sys
for b in json.load(sys.stdin)["benchmarks"]:
    for k, v in b.items():
        if isinstance(v, (int, float)): print(f"{k}={v}")'
}
counter() { grep "^$1=" | head -1 | cut -d= -f2; }

declare -A ROW
row() { ROW["$1|$2"]=$3; }

# The headless speed rows: REPS rounds over the builds in turn, so that a slow
# spell of a shared machine falls on every build alike; each figure is the
# median of its REPS runs.
for r in $(seq 1 "$REPS"); do
    for i in "${!BUILDS[@]}"; do
        B=${BUILDS[$i]}
        echo "speed run $r of $REPS: $B ..." >&2
        bench_counters "$B" HeadlessRound4Seats >"$TMP/round"
        bench_counters "$B" UpdateRequiredCards14 >"$TMP/urc"
        SIM=$("$B/rummy-sim" --rounds 200 --seats 4 --seed 3 --json | $PY -c 'import json,sys; print(json.load(sys.stdin)["roundsPerSecond"])')
        [ -n "$SIM" ] || fail "$B/rummy-sim gave no roundsPerSecond"
        [ -n "$(counter us_per_frame <"$TMP/round")" ] || fail "$B/bench_bots HeadlessRound4Seats gave no us_per_frame"
        [ -n "$(counter median_us <"$TMP/urc")" ] || fail "$B/bench_bots UpdateRequiredCards14 gave no median_us"
        echo "$(counter us_per_frame <"$TMP/round") $(counter median_ms <"$TMP/round") $(counter cpu_time <"$TMP/round") \
$(counter frames_per_round <"$TMP/round") $SIM $(counter median_us <"$TMP/urc") $(counter worst_us <"$TMP/urc") \
$(counter worst_best3_us <"$TMP/urc")" >>"$TMP/speed.$i"
    done
done
# The median of column $2 of file $1 (a missing column: nothing).
col() { awk -v c="$2" 'NF >= c {print $c}' "$1" | median; }

for i in "${!BUILDS[@]}"; do
    B=${BUILDS[$i]}
    S="$TMP/speed.$i"
    row frame "$B" "$(col "$S" 1 | xargs printf '%.1f µs')"
    row round "$B" "$(col "$S" 2 | xargs printf '%.2f ms') ($(col "$S" 3 | xargs printf '%.2f ms CPU')), $(col "$S" 4 | xargs printf '%.0f') frames"
    row sim "$B" "$(col "$S" 5 | xargs printf '%.0f') rounds/s"
    URC="$(col "$S" 6 | xargs printf '%.1f') / $(col "$S" 7 | xargs printf '%.0f') µs"
    B3=$(col "$S" 8)
    [ "$B3" != "?" ] && URC="$URC (best of 3: $(printf '%.0f' "$B3") µs)"
    row urc "$B" "$URC"
done

for B in "${BUILDS[@]}"; do
    echo "measuring $B ..." >&2
    D=$(mktemp -d -p "$TMP")
    M1=$(peak_mb "$B/rummy" --headless --data-dir "$D" --frames 30)
    M2=$(peak_mb "$B/rummy" --headless --data-dir "$D" --scene Game --seats 4 --frames 1000)
    M3=$(peak_mb "$B/rummy-sim" --rounds "$SIM_ROUNDS" --seats 4 --seed 1)
    row mem "$B" "$M1 / $M2 / $M3 MB"
    if [ -n "${LONG_ROUNDS:-}" ]; then
        row long "$B" "$(peak_mb "$B/rummy-sim" --rounds "$LONG_ROUNDS" --seats 4 --seed 1) MB"
    fi
    if [ -z "${SKIP_WINDOW:-}" ] && [ -n "${DISPLAY:-}" ]; then
        # window_figures.py says why when it cannot measure; that stops this too.
        WIN=$($PY "$HERE/window_figures.py" "$B" table) || exit 1
        row win "$B" "$(awk '{print $1 " MB, " $3 " threads"}' <<<"$WIN")"
        IM=$($PY "$HERE/window_figures.py" "$B" idle-menu) || exit 1
        IG=$($PY "$HERE/window_figures.py" "$B" idle-game) || exit 1
        row idle "$B" "$IM / $IG %"
        : >"$TMP/start"
        for i in 1 2 3 4 5; do $PY "$HERE/window_figures.py" "$B" start >>"$TMP/start" || exit 1; done
        row start "$B" "$(median <"$TMP/start") ms"
    fi
    if [ -z "${SKIP_OFFLINE:-}" ]; then
        # A private network where the name server takes the questions and
        # never answers, as on a machine whose network has gone. The probe
        # names a host there (a reserved name that no public server knows);
        # nothing can leave the namespace, so the run goes as a player's.
        OFF=$(unshare -rn bash -c "ip link set lo up; ip addr add 10.255.255.53/32 dev lo
            $PY -c 'import socket
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind((\"10.255.255.53\", 53))
while True: s.recvfrom(4096)' & DNS=\$!; sleep 0.3
            /usr/bin/time -f '%e s wall, %U s CPU' env -u RUMMY_UNDER_TEST RUMMY_PROBE_URL=http://probe.invalid/ '$B/rummy' --headless --data-dir '$D' --scene Game --seats 4 --frames 1000 2>&1 >/dev/null | tail -1
            kill \$DNS" 2>/dev/null)
        row offline "$B" "${OFF:-?}"
    fi
done

names=(frame round sim urc mem long win idle start offline)
declare -A LABEL=(
    [frame]="one frame of a real 4-seat round, headless (each speed row: median of $REPS interleaved runs)"
    [round]="a full 4-seat round, headless (bench_bots)"
    [sim]="rummy-sim, 4 seats"
    [urc]="UpdateRequiredCards on 14 cards, median / worst (worst of each hand's best of 3)"
    [mem]="peak memory, headless menu / Game / ${SIM_ROUNDS}-round sim"
    [long]="peak memory, ${LONG_ROUNDS:-0}-round sim"
    [win]="peak memory, window, menu -> table"
    [idle]="idle window at 15 fps, menu / Game (% of a core)"
    [start]="start to the first frame on screen, window (median of 5)"
    [offline]="offline headless --scene Game --frames 1000"
)
printf '| figure |'
for B in "${BUILDS[@]}"; do printf ' %s |' "$B"; done
printf '\n|---|'
for B in "${BUILDS[@]}"; do printf -- '---|'; done
printf '\n'
for n in "${names[@]}"; do
    [ -n "${ROW["$n|${BUILDS[0]}"]:-}" ] || continue
    printf '| %s |' "${LABEL[$n]}"
    for B in "${BUILDS[@]}"; do printf ' %s |' "${ROW["$n|$B"]:-}"; done
    printf '\n'
done
