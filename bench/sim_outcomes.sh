#!/bin/bash
# The simulator's outcomes (wins, turn counts, violations) over seeded rounds
# at 2, 3 and 4 seats, without its timings: two builds whose bots behave
# alike print the same bytes. Each table size is played by the simple human,
# by the solver-guided human, and by a human who drops on its second turn.
#
#   bench/sim_outcomes.sh BUILD_DIR [ROUNDS] [SEED]     (defaults: 1000 rounds, seed 1)
#   diff <(bench/sim_outcomes.sh old) <(bench/sim_outcomes.sh build)
set -eu
B=${1:?usage: sim_outcomes.sh BUILD_DIR [ROUNDS] [SEED]}
ROUNDS=${2:-1000}
SEED=${3:-1}
for human in "--human simple" "--human solver" "--human simple --human-drops 2"; do
for seats in 2 3 4; do
    # shellcheck disable=SC2086
    "$B/rummy-sim" --rounds "$ROUNDS" --seats "$seats" --seed "$SEED" $human --json |
        /usr/bin/python3 -c 'import json, sys
j = json.load(sys.stdin)
for k in ("roundsPerSecond", "wallSeconds"):
    j.pop(k, None)
print(json.dumps(j, sort_keys=True))'
done
done
