#!/usr/bin/env bash
# The README's example of economy.script, as a player would run it: the
# record server on loopback as the connectivity probe, a data folder made by
# economy-data.py, and the game headless with --seed 7 and the script. The
# player reaches a table of two with 1000 coins, having bought table 1, and
# quits in the middle of the round, which costs 800 (80 points at stake 10).
#
#   tests/scenes/economy-readme.sh RUMMY RUMMY_SERVER
set -euo pipefail
rummy=$1
server=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/economy-readme.XXXXXX")
server_pid=
cleanup() {
    if [[ -n "$server_pid" ]]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

# A free loopback port for the server.
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()')
echo '{"Sheet1":[]}' > "$work/moregames.json"
"$server" --port "$port" --data-dir "$work/server" --more-games "$work/moregames.json" --quiet &
server_pid=$!
for _ in $(seq 100); do
    python3 -c "import socket; socket.create_connection(('127.0.0.1', $port), 0.2)" 2>/dev/null && break
    sleep 0.1
done

"$here/scripts/economy-data.py" "$work/data"
mkdir "$work/shots"
(cd "$work/shots" && RUMMY_UNDER_TEST=1 RUMMY_LINK_OPENER="record:$work/links.txt" RUMMY_PROBE_URL="http://127.0.0.1:$port/" timeout 240 "$rummy" --headless --seed 7 --probe-url "http://127.0.0.1:$port/" \
    --backend-url "http://127.0.0.1:$port" --more-games-url "http://127.0.0.1:$port/moregames.json" \
    --data-dir "$work/data" --input-script "$here/scripts/economy.script" > "$work/run.log" 2>&1) || {
    echo "economy-readme: the game exited with status $?" >&2
    tail -20 "$work/run.log" >&2
    exit 1
}

python3 - "$work/data/prefs.sqlite" "$work/shots" <<'PY'
import os, sqlite3, struct, sys
db = sqlite3.connect(sys.argv[1])
def value(key):
    row = db.execute("SELECT type, value FROM prefs WHERE key = ?", (key,)).fetchone()
    if row is None:
        return None
    kind, v = row
    return struct.unpack("<f", struct.pack("<i", v))[0] if kind == 2 else v
problems = []
if value("coin") != 200:
    problems.append(f"coins {value('coin')}, not 200 (1000 less the round left open)")
if value("round_at_stake") not in (None, 0):
    problems.append(f"a round still at stake: {value('round_at_stake')}")
if value("Table") != "1,":
    problems.append(f"bought tables {value('Table')!r}, not '1,'")
if value("table") != 1:
    problems.append(f"chosen table {value('table')}, not 1")
shots = sorted(os.listdir(sys.argv[2]))
if len(shots) != 11:
    problems.append(f"{len(shots)} pictures, not 11")
for p in problems:
    print("economy-readme:", p, file=sys.stderr)
sys.exit(1 if problems else 0)
PY
echo "economy-readme: the README's example reaches the table with 1000 coins and table 1 bought, and pays for the round it leaves"
