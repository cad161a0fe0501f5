#!/bin/sh
# rummy-cards classify --batch as a whole process, two builds side by side:
#   bench/cards_batch.sh BEFORE AFTER [RUNS] [GROUPS]
# BEFORE and AFTER are rummy-cards programs (a copy of an older build, say).
# Both read the same generated input (bench/cards_batch.py); their answers
# must be byte for byte the same. Prints per program the best and the median
# wall time and CPU time (user + system) of RUNS runs (default 7), taken in
# turns, and the same for `--help` (the start alone).
set -eu
before=$1 after=$2 runs=${3:-7} groups=${4:-200000}
here=$(dirname "$0")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$here/cards_batch.py" "$groups" 1 > "$work/in.txt"

"$before" classify --batch < "$work/in.txt" > "$work/before.out" 2> "$work/before.err" || true
"$after" classify --batch < "$work/in.txt" > "$work/after.out" 2> "$work/after.err" || true
if cmp -s "$work/before.out" "$work/after.out" && cmp -s "$work/before.err" "$work/after.err"; then
    echo "answers: identical ($(wc -l < "$work/after.out") lines)"
else
    echo "answers: DIFFERENT"
    exit 1
fi

# One timed run: "wall cpu" in seconds.
timed() {
    /usr/bin/time -f "%e %U %S" -o "$work/t" "$@" > /dev/null 2>&1 || true
    awk '{ printf "%s %.2f\n", $1, $2 + $3 }' "$work/t"
}
stats() {  # best and median of the lines of $1, column $2
    sort -n -k"$2" "$1" | awk -v c="$2" '{ v[NR] = $c } END { printf "best %.3f s  median %.3f s", v[1], v[int((NR + 1) / 2)] }'
}
for what in batch help; do
    : > "$work/b.$what"
    : > "$work/a.$what"
    i=0
    while [ "$i" -lt "$runs" ]; do
        if [ "$what" = batch ]; then
            timed sh -c '"$0" classify --batch < "$1"' "$before" "$work/in.txt" >> "$work/b.$what"
            timed sh -c '"$0" classify --batch < "$1"' "$after" "$work/in.txt" >> "$work/a.$what"
        else
            timed "$before" --help >> "$work/b.$what"
            timed "$after" --help >> "$work/a.$what"
        fi
        i=$((i + 1))
    done
    echo "$what before: wall $(stats "$work/b.$what" 1); cpu $(stats "$work/b.$what" 2)"
    echo "$what after:  wall $(stats "$work/a.$what" 1); cpu $(stats "$work/a.$what" 2)"
done
