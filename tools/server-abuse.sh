#!/usr/bin/env bash
# What one hostile kind of client costs rummy-server: for each kind
# (rummy-server-load --attack), starts the server on a free loopback port
# over a temporary SQLite file, runs the attack with a normal client beside
# it, and prints whether the normal client was served within a second and how
# far the server's resident memory rose. Everything it starts is stopped and
# removed at the end; exits 1 when any kind failed.
#
#   tools/server-abuse.sh [BUILD_DIR]                  (default: build)
#   SERVER=/path/to/rummy-server tools/server-abuse.sh another server program
#                                                      (an older build), same load tool
#   ATTACK_SECONDS=8 WARM_SECONDS=5 tools/server-abuse.sh
#                                                      the attack starts WARM_SECONDS after the
#                                                      server (a server that has run a while)
set -euo pipefail

BUILD=${1:-build}
SERVER=${SERVER:-$BUILD/rummy-server}
LOAD=$BUILD/rummy-server-load
SECONDS_RUN=${ATTACK_SECONDS:-8}
WARM=${WARM_SECONDS:-5}
for p in "$SERVER" "$LOAD"; do
    [[ -x $p ]] || { echo "server-abuse: $p is missing (make build)" >&2; exit 1; }
done

WORK=$(mktemp -d /tmp/rummy-abuse-XXXXXX)
SERVER_PID=
cleanup() {
    [[ -n $SERVER_PID ]] && kill "$SERVER_PID" 2>/dev/null && wait "$SERVER_PID" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT
echo '{"Sheet1":[{"App_Name":"Ludo","Package_Name":"com.example.ludo","Image":"/icons/normal-client.png"}]}' >"$WORK/more.json"

# The normal client adds players without social accounts: open records,
# where the server has identity checks at all.
OPEN=()
"$SERVER" --help | grep -q -- --open-records && OPEN=(--open-records)

start_server() {
    : >"$WORK/server.out"
    "$SERVER" --port 0 --quiet --db "$WORK/players-$1.sqlite" --more-games "$WORK/more.json" "${OPEN[@]}" \
        >"$WORK/server.out" 2>"$WORK/server-$1.err" &
    SERVER_PID=$!
    for _ in $(seq 200); do
        [[ -s $WORK/server.out ]] && break
        sleep 0.05
    done
    PORT=$(sed -n 's/^listening on http:\/\/127.0.0.1:\([0-9]*\)$/\1/p' "$WORK/server.out")
    [[ -n $PORT ]] || { cat "$WORK/server-$1.err" >&2; exit 1; }
}
stop_server() {
    kill "$SERVER_PID" 2>/dev/null || true
    wait "$SERVER_PID" 2>/dev/null || true
    SERVER_PID=
}

STATUS=0
# kind, hostile connections or clients, loopback addresses they come from
for run in "slow-headers 500 5" "chunked 4 4" "header-flood 4 4" "icon-flood 16 1" "icon-flood 16 16"; do
    set -- $run
    start_server "$1-$3"
    sleep "$WARM"
    "$LOAD" --url "http://127.0.0.1:$PORT" --attack "$1" --attackers "$2" --sources "$3" \
        --seconds "$SECONDS_RUN" --server-pid "$SERVER_PID" --label "$(basename "$SERVER")" || STATUS=1
    stop_server
done
exit $STATUS
