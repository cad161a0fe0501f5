#!/usr/bin/env bash
# Load benchmark of rummy-server on both storage engines: starts the server
# on a free loopback port over SQLite (a temporary file), then over a
# throwaway PostgreSQL cluster (initdb + pg_ctl in a temporary folder, run as
# "nobody" when this script runs as root), and runs rummy-server-load against
# each. Everything it starts is stopped and removed at the end.
#
#   tools/server-load.sh [BUILD_DIR]     (default: build)
#   CLIENTS=32 LOAD_SECONDS=10 GET_SHARE=0.5 THREADS=32 tools/server-load.sh
set -euo pipefail

BUILD=${1:-build}
CLIENTS=${CLIENTS:-32}
SECONDS_RUN=${LOAD_SECONDS:-10}
GET_SHARE=${GET_SHARE:-0.5}
THREADS=${THREADS:-32}
SERVER=$BUILD/rummy-server
LOAD=$BUILD/rummy-server-load
for p in "$SERVER" "$LOAD"; do
    [[ -x $p ]] || { echo "server-load: $p is missing (make build)" >&2; exit 1; }
done

WORK=$(mktemp -d /tmp/rummy-load-XXXXXX)
SERVER_PID=
PG_DATA=
as_owner() { if [[ $(id -u) -eq 0 ]]; then setpriv --reuid=65534 --regid=65534 --clear-groups -- "$@"; else "$@"; fi; }
cleanup() {
    [[ -n $SERVER_PID ]] && kill "$SERVER_PID" 2>/dev/null && wait "$SERVER_PID" 2>/dev/null || true
    [[ -n $PG_DATA ]] && (cd "$WORK" && as_owner "$PG_CTL" -D "$PG_DATA" -m fast -w stop >/dev/null 2>&1) || true
    rm -rf "$WORK"
}
trap cleanup EXIT

# Starts rummy-server with the given storage; sets SERVER_PID and PORT.
start_server() {
    # One address makes all the requests, and the load's many players have no
    # social accounts: no per-client rate limit, open records.
    "$SERVER" --port 0 --quiet --threads "$THREADS" --rate-limit 0 --db "$1" --open-records >"$WORK/server.out" 2>"$WORK/server.err" &
    SERVER_PID=$!
    for _ in $(seq 100); do
        [[ -s $WORK/server.out ]] && break
        sleep 0.05
    done
    PORT=$(sed -n 's/^listening on http:\/\/127.0.0.1:\([0-9]*\)$/\1/p' "$WORK/server.out")
    [[ -n $PORT ]] || { cat "$WORK/server.err" >&2; exit 1; }
}
stop_server() {
    kill "$SERVER_PID"
    wait "$SERVER_PID" || true
    SERVER_PID=
}
run_load() {
    "$LOAD" --url "http://127.0.0.1:$PORT" --clients "$CLIENTS" --seconds "$SECONDS_RUN" --get-share "$GET_SHARE" --label "$1"
}

start_server "$WORK/players.sqlite"
run_load "SQLite (WAL, synchronous=FULL)"
stop_server

find_pg() {
    command -v "$1" 2>/dev/null && return
    ls -d /usr/lib/postgresql/*/bin/"$1" 2>/dev/null | sort -V | tail -1
}
INITDB=$(find_pg initdb)
PG_CTL=$(find_pg pg_ctl)
if [[ -z $INITDB || -z $PG_CTL ]]; then
    echo "server-load: no PostgreSQL (initdb, pg_ctl); install it with scripts/install-deps" >&2
    exit 1
fi
[[ $(id -u) -eq 0 ]] && chown 65534:65534 "$WORK"
PG_DATA=$WORK/pg
PG_PORT=
for p in $(shuf -i 20000-60000 -n 50); do
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then PG_PORT=$p; break; fi
done
[[ -n $PG_PORT ]] || { echo "server-load: no free port for PostgreSQL" >&2; exit 1; }
(cd "$WORK" && as_owner "$INITDB" -D "$PG_DATA" -U rummy -A trust -E UTF8 --locale=C >/dev/null)
# A cluster with the usual durability: fsync and synchronous commits on.
(cd "$WORK" && as_owner "$PG_CTL" -D "$PG_DATA" -l "$WORK/pg.log" -w \
    -o "-p $PG_PORT -k $WORK -c listen_addresses=127.0.0.1 -c max_connections=200" start >/dev/null)
start_server "postgresql://rummy@127.0.0.1:$PG_PORT/postgres"
run_load "PostgreSQL 15 (fsync on)"
stop_server
