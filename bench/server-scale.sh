#!/usr/bin/env bash
# Scale benchmark of rummy-server: each store filled with PLAYERS players in
# one bulk statement, then STEP_SECONDS of load at each client count of
# STEPS (half gets of the filled players, half adds of new ones), over
#   - SQLite (a temporary file, WAL, synchronous=FULL),
#   - PostgreSQL (a throwaway cluster, fsync on) behind one server process,
#   - the same database behind PROCESSES server processes, each on its own
#     loopback port, the load tool sending each client's requests to them in
#     turn (REUSE_PORT=1: all on one port with --reuse-port instead, the
#     kernel spreading the connections).
# Prints one table row per step: requests/s, get / add / all p50 and p99 (ms),
# errors, the servers' peak resident memory, their CPU time over the step
# (% of one core; the database's own processes not counted) and the 1-minute
# load average when the step started. Everything is on loopback, bounded in time, and
# stopped and removed at the end.
#
#   bench/server-scale.sh [BUILD_DIR]                (default: build)
#   SERVER=/path/to/rummy-server bench/server-scale.sh   another server program
#                                                    (an older build), same load tool
#   PLAYERS=1000000 STEPS="1 8 32 128 512" STEP_SECONDS=10 PROCESSES=4 THREADS=32
#   MULTI_THREADS=8                                  request threads (and database connections)
#                                                    of each of the PROCESSES (THREADS by default)
#   STORES="sqlite postgres multi"                   which of the three to run
set -euo pipefail

BUILD=${1:-build}
SERVER=${SERVER:-$BUILD/rummy-server}
LOAD=$BUILD/rummy-server-load
PLAYERS=${PLAYERS:-1000000}
STEPS=${STEPS:-1 8 32 128 512}
STEP_SECONDS=${STEP_SECONDS:-10}
PROCESSES=${PROCESSES:-4}
THREADS=${THREADS:-32}
MULTI_THREADS=${MULTI_THREADS:-$THREADS}
STORES=${STORES:-sqlite postgres multi}
REUSE_PORT=${REUSE_PORT:-}
for p in "$SERVER" "$LOAD"; do
    [[ -x $p ]] || { echo "server-scale: $p is missing (build it first)" >&2; exit 1; }
done
command -v sqlite3 >/dev/null || { echo "server-scale: the sqlite3 program is missing (scripts/install-deps)" >&2; exit 1; }
[[ $PLAYERS =~ ^[0-9]+$ && $PLAYERS -ge 1 && $PLAYERS -le 10000000 ]] ||
    { echo "server-scale: PLAYERS takes 1 to 10000000" >&2; exit 1; }
[[ $STEP_SECONDS =~ ^[0-9]+$ && $STEP_SECONDS -ge 1 && $STEP_SECONDS -le 120 ]] ||
    { echo "server-scale: STEP_SECONDS takes 1 to 120" >&2; exit 1; }
[[ $PROCESSES =~ ^[0-9]+$ && $PROCESSES -ge 2 && $PROCESSES -le 16 ]] ||
    { echo "server-scale: PROCESSES takes 2 to 16" >&2; exit 1; }
for t in "$THREADS" "$MULTI_THREADS"; do
    [[ $t =~ ^[0-9]+$ && $t -ge 1 && $t -le 256 ]] || { echo "server-scale: THREADS and MULTI_THREADS take 1 to 256" >&2; exit 1; }
done
for n in $STEPS; do
    [[ $n =~ ^[0-9]+$ && $n -ge 1 && $n -le 1024 ]] || { echo "server-scale: STEPS take 1 to 1024 clients" >&2; exit 1; }
done
if [[ -n $REUSE_PORT ]] && ! "$SERVER" --help | grep -q -- --reuse-port; then
    echo "server-scale: $SERVER has no --reuse-port (REUSE_PORT=1 needs it)" >&2
    exit 1
fi

WORK=$(mktemp -d /tmp/rummy-scale-XXXXXX)
PIDS=()
PORTS=()
PG_DATA=
as_owner() { if [[ $(id -u) -eq 0 ]]; then setpriv --reuid=65534 --regid=65534 --clear-groups -- "$@"; else "$@"; fi; }
stop_servers() {
    for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
    PIDS=()
    PORTS=()
}
cleanup() {
    stop_servers
    [[ -n $PG_DATA ]] && (cd "$WORK" && as_owner "$PG_CTL" -D "$PG_DATA" -m fast -w stop >/dev/null 2>&1) || true
    rm -rf "$WORK"
}
trap cleanup EXIT

# Starts one more server on the store; PORT=0 for any free port.
start_server() {
    local db=$1 port=$2 n=${#PIDS[@]} threads=$THREADS
    local extra=()
    [[ $3 == shared ]] && threads=$MULTI_THREADS
    [[ -n $REUSE_PORT && $3 == shared ]] && extra=(--reuse-port)
    # One address makes all the requests, from many connections, for players
    # without social accounts: no rate limit, room for the connections, open records.
    "$SERVER" --port "$port" --quiet --threads "$threads" --rate-limit 0 --max-connections 5000 \
        --client-connections 5000 --db "$db" --open-records "${extra[@]}" >"$WORK/server$n.out" 2>"$WORK/server$n.err" &
    PIDS+=($!)
    for _ in $(seq 200); do
        [[ -s $WORK/server$n.out ]] && break
        sleep 0.05
    done
    local got
    got=$(sed -n 's/^listening on http:\/\/127.0.0.1:\([0-9]*\)$/\1/p' "$WORK/server$n.out")
    [[ -n $got ]] || { echo "server-scale: the server did not start:" >&2; cat "$WORK/server$n.err" >&2; exit 1; }
    PORTS+=("$got")
}

# Waits (at most 60 s) until the servers have done what they do at start
# (drawing the icons ahead), so that the first step measures requests alone:
# until they used under 5 % of a core over half a second.
settle() {
    local clk ticks0 ticks1
    clk=$(getconf CLK_TCK)
    for _ in $(seq 120); do
        ticks0=0 ticks1=0
        for pid in "${PIDS[@]}"; do ticks0=$((ticks0 + $(awk '{print $14 + $15}' "/proc/$pid/stat"))); done
        sleep 0.5
        for pid in "${PIDS[@]}"; do ticks1=$((ticks1 + $(awk '{print $14 + $15}' "/proc/$pid/stat"))); done
        (( (ticks1 - ticks0) * 100 < clk * 5 / 2 )) && return
    done
}

printf '| store | clients | req/s | get p50 | get p99 | add p50 | add p99 | all p50 | all p99 | errors | RSS MB | server CPU %% | load avg |\n'
printf '|---|---|---|---|---|---|---|---|---|---|---|---|---|\n'

# The load steps against the servers started; $1 names the row.
run_steps() {
    local label=$1 urls=() pids=()
    settle
    for p in "${PORTS[@]}"; do urls+=(--url "http://127.0.0.1:$p"); done
    for p in "${PIDS[@]}"; do pids+=(--server-pid "$p"); done
    for clients in $STEPS; do
        local load row
        load=$(cut -d' ' -f1 /proc/loadavg)
        row=$("$LOAD" "${urls[@]}" "${pids[@]}" --clients "$clients" --seconds "$STEP_SECONDS" --get-share 0.5 \
            --filled "$PLAYERS" --summary --label "$label" 2>>"$WORK/load.err" || true)
        [[ -n $row ]] || { echo "server-scale: the load tool printed nothing:" >&2; cat "$WORK/load.err" >&2; exit 1; }
        echo "$row" | awk -F'\t' -v s="$label" -v l="$load" \
            '{printf "| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", s, $1, $2, $3, $4, $5, $6, $7, $8, $9, $10, ($11 == "" ? "?" : $11), l}'
    done
}

fill_note() { echo "server-scale: $1" >&2; }

if [[ " $STORES " == *" sqlite "* ]]; then
    DB=$WORK/players.sqlite
    start_server "$DB" 0 single   # creates the file and its table
    stop_servers
    T0=$(date +%s%N)
    sqlite3 "$DB" "PRAGMA journal_mode=WAL; BEGIN;
        WITH RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM n WHERE x < $PLAYERS - 1)
        INSERT INTO players (game, fbid, name, email)
            SELECT 'VezovoRozaz', 'fill-' || x, 'Fill ' || x, 'fill-' || x || '@example.com' FROM n;
        COMMIT; ANALYZE;" >/dev/null
    fill_note "SQLite: $PLAYERS players in $(( ($(date +%s%N) - T0) / 1000000 )) ms"
    start_server "$DB" 0 single
    run_steps "SQLite"
    stop_servers
fi

if [[ " $STORES " == *" postgres "* || " $STORES " == *" multi "* ]]; then
    find_pg() {
        command -v "$1" 2>/dev/null && return
        ls -d /usr/lib/postgresql/*/bin/"$1" 2>/dev/null | sort -V | tail -1
    }
    INITDB=$(find_pg initdb)
    PG_CTL=$(find_pg pg_ctl)
    PSQL=$(find_pg psql)
    if [[ -z $INITDB || -z $PG_CTL || -z $PSQL ]]; then
        echo "server-scale: no PostgreSQL (initdb, pg_ctl, psql); install it with scripts/install-deps" >&2
        exit 1
    fi
    [[ $(id -u) -eq 0 ]] && chown 65534:65534 "$WORK"
    PG_DATA=$WORK/pg
    PG_PORT=
    for p in $(shuf -i 20000-60000 -n 50); do
        if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then PG_PORT=$p; break; fi
    done
    [[ -n $PG_PORT ]] || { echo "server-scale: no free port for PostgreSQL" >&2; exit 1; }
    (cd "$WORK" && as_owner "$INITDB" -D "$PG_DATA" -U rummy -A trust -E UTF8 --locale=C >/dev/null)
    # The usual durability (fsync, synchronous commits); room for every
    # server process's connections.
    (cd "$WORK" && as_owner "$PG_CTL" -D "$PG_DATA" -l "$WORK/pg.log" -w \
        -o "-p $PG_PORT -k $WORK -c listen_addresses=127.0.0.1 -c max_connections=$((PROCESSES * (THREADS > MULTI_THREADS ? THREADS : MULTI_THREADS) + 50))" \
        start >/dev/null)
    PG="postgresql://rummy@127.0.0.1:$PG_PORT/postgres"
    start_server "$PG" 0 single   # creates the table
    stop_servers
    T0=$(date +%s%N)
    "$PSQL" -q -v ON_ERROR_STOP=1 "$PG" -c "INSERT INTO players (game, fbid, name, email)
        SELECT 'VezovoRozaz', 'fill-' || x, 'Fill ' || x, 'fill-' || x || '@example.com'
        FROM generate_series(0, $PLAYERS - 1) AS x" -c "VACUUM ANALYZE players" >/dev/null
    fill_note "PostgreSQL: $PLAYERS players in $(( ($(date +%s%N) - T0) / 1000000 )) ms"
    if [[ " $STORES " == *" postgres "* ]]; then
        start_server "$PG" 0 single
        run_steps "PostgreSQL, 1 process"
        stop_servers
    fi
    if [[ " $STORES " == *" multi "* ]]; then
        start_server "$PG" 0 shared
        for _ in $(seq 2 "$PROCESSES"); do
            if [[ -n $REUSE_PORT ]]; then start_server "$PG" "${PORTS[0]}" shared; else start_server "$PG" 0 shared; fi
        done
        # One port shared: one URL, the kernel spreads the connections.
        [[ -n $REUSE_PORT ]] && PORTS=("${PORTS[0]}")
        run_steps "PostgreSQL, $PROCESSES processes ($MULTI_THREADS threads each)"
        stop_servers
    fi
fi
