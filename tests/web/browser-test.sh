#!/usr/bin/env bash
# The browser build in a real browser: Debian's chromium, driven through the
# DevTools protocol by browser.mjs (npm's puppeteer-core, pinned in
# package.json and its lock file, installed here into the build folder),
# against a rummy-server of its own on the loopback that serves the build
# under /play/, beside the social stand-in. Checks what the player's page
# did, by its screenshots and the table's state dump: the menu after the
# language, a table of two, a card drawn from the stock (the player's hand
# holds 14 cards when the table goes), the menu again after a reload without
# the chooser (the save came back from the browser's storage), the share
# text on the page's clipboard after Share, and a login
# with the social stand-in's account "asha-test" whose record the record
# server then holds in its database.
#
#   tests/web/browser-test.sh RUMMY_SERVER WEB_PLAY_DIR WORK_DIR
#
# Exits 77 (skipped) when the browser build is not there (scripts/web/build.sh
# makes it) or chromium, node or npm is missing.
set -uo pipefail

server=${1:?usage: browser-test.sh RUMMY_SERVER WEB_PLAY_DIR WORK_DIR}
play=${2:?}
work=${3:?}
here=$(cd "$(dirname "$0")" && pwd)
data=$(cd "$here/../../server/data" && pwd)

skip() { echo "browser test SKIPPED: $*"; exit 77; }
[[ -f "$play/index.html" && -f "$play/rummy.wasm" ]] ||
    skip "no browser build in $play (make web, or scripts/web/build.sh, builds it)"
command -v chromium >/dev/null || skip "chromium is not installed (scripts/install-deps installs it)"
command -v node >/dev/null && command -v npm >/dev/null || skip "node and npm are needed to drive chromium"

mkdir -p "$work" && work=$(cd "$work" && pwd)
run=$(mktemp -d "$work/run.XXXXXX")
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done
    # What the browser saw stays for a look: WORK_DIR/last-run.
    rm -rf "$work/last-run" && mv "$run" "$work/last-run" 2>/dev/null
    rm -rf "$run"
}
trap cleanup EXIT
fail() {
    echo "browser test FAILED: $*" >&2
    [[ -f "$run/driver.log" ]] && { echo "---- the driver's log:" >&2; tail -60 "$run/driver.log" >&2; }
    for f in "$run"/*.log; do [[ $f == */driver.log ]] || { echo "---- $f:" >&2; tail -20 "$f" >&2; }; done
    exit 1
}

# The driver's packages, installed once per lock file.
mods=$work/node
if ! cmp -s "$here/package-lock.json" "$mods/package-lock.json" || [[ ! -d "$mods/node_modules/puppeteer-core" ]]; then
    rm -rf "$mods" && mkdir -p "$mods"
    cp "$here/package.json" "$here/package-lock.json" "$mods/"
    (cd "$mods" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --ignore-scripts --no-audit --no-fund >"$run/npm.log" 2>&1) ||
        fail "npm ci of the driver's packages failed: $(tail -5 "$run/npm.log")"
fi
cp "$here/browser.mjs" "$mods/"

# Starts one server (in this shell, so that cleanup stops it); its port,
# read from its first line, goes to $port.
start_server() {
    local name=$1; shift
    "$server" --port 0 --quiet --rate-limit 0 "$@" >"$run/$name.out" 2>"$run/$name.log" &
    pids+=($!)
    port=
    for _ in $(seq 1 100); do
        port=$(sed -n 's|^listening on http://127.0.0.1:\([0-9]*\)$|\1|p' "$run/$name.out")
        [[ -n "$port" ]] && break
        sleep 0.1
    done
    [[ -n "$port" ]] || fail "$name did not start"
}
start_server social --social --social-data "$data/social.json"
social_port=$port
start_server records --db "$run/players.sqlite" --data-dir "$run/server" \
    --social-url "http://127.0.0.1:$social_port" --web-dir "$play"
record_port=$port

# The player's page: a test's run (links recorded, the probe on this server).
origin="http://127.0.0.1:$record_port"
url="$origin/play/?RUMMY_UNDER_TEST=1&RUMMY_LINK_OPENER=record:/tmp/links.txt&RUMMY_PROBE_URL=http://127.0.0.1:$record_port/"
url+="&RUMMY_LOG=1&arg=--seed&arg=7&arg=--dump-state&arg=/tmp/table.json"

# The page itself: its files with their types, gzip when asked for.
headers=$(curl -sS -D - -o /dev/null -H 'Accept-Encoding: gzip' "$origin/play/rummy.wasm") || fail "no /play/rummy.wasm"
grep -qi '^content-type: application/wasm' <<<"$headers" || fail "rummy.wasm is not served as application/wasm"
grep -qi '^content-encoding: gzip' <<<"$headers" || fail "rummy.wasm is not served gzipped to a client that accepts it"
code=$(curl -s -o /dev/null -w '%{http_code}' "$origin/play/..%2Fplayers.sqlite")
[[ $code == 404 ]] || fail "a path out of the web folder answered $code"

out=$run/out
mkdir -p "$out"
timeout 240 node "$mods/browser.mjs" "$url" "$out" >"$run/driver.log" 2>&1 || fail "the driver stopped"

# ---- what the page did ----
python3 - "$out" <<'PY' || fail "the checks above"
import sys, struct, zlib
out = sys.argv[1]

def pixels(path):
    """The RGB bytes of a screenshot (8-bit RGB or RGBA PNG, as Chromium writes them)."""
    data = open(path, "rb").read()
    pos, chunks, w, h, kind = 8, [], 0, 0, 0
    while pos < len(data):
        n, t = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if t == b"IHDR":
            w, h, _, kind = struct.unpack(">IIBB", body[:10])
        elif t == b"IDAT":
            chunks.append(body)
        pos += 12 + n
    raw, bpp = zlib.decompress(b"".join(chunks)), 4 if kind == 6 else 3
    stride, rows, prev = w * bpp, [], bytearray(w * bpp)
    for y in range(h):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return [bytes(r[i] for i in range(len(r)) if i % bpp < 3) for r in rows[::8]]

def differ(a, b):
    """Mean difference of two screenshots, 0 to 255 (every 8th row)."""
    pa, pb = pixels(a), pixels(b)
    total = sum(abs(x - y) for ra, rb in zip(pa, pb) for x, y in zip(ra[::8], rb[::8]))
    count = sum(len(r[::8]) for r in pa)
    return total / count

problems = []
shots = {n: f"{out}/{n}.png" for n in ("1-chooser", "2-menu", "3-table", "4-drawn", "6-menu-after-reload")}
if differ(shots["1-chooser"], shots["2-menu"]) < 8:
    problems.append("the menu looks like the language chooser")
if differ(shots["2-menu"], shots["3-table"]) < 8:
    problems.append("Play at a table of two left the menu on the screen")
if differ(shots["3-table"], shots["4-drawn"]) < 1:
    problems.append("clicking the stock changed nothing at the table")
import json
try:
    table = json.load(open(f"{out}/table.json"))
    human = [s for s in table["seats"] if s["kind"] == "human"]
    if len(table["seats"]) != 2 or len(human) != 1:
        problems.append(f"the table's dump shows {len(table['seats'])} seats, not the player and one bot")
    elif len(human[0]["hand"]) != 14:
        problems.append(f"the player's hand held {len(human[0]['hand'])} cards when the table went, not 13 and the drawn one")
except (OSError, ValueError, KeyError, TypeError) as e:
    problems.append(f"the table's state dump is unreadable: {e}")
try:
    copied = open(f"{out}/clipboard.txt", encoding="utf-8").read()
except OSError as e:
    copied = f"not read: {e}"
if "Download Rummy" not in copied:
    problems.append(f"Share left {copied!r} on the clipboard, not the share text")
again = shots["6-menu-after-reload"]
if differ(again, shots["2-menu"]) > differ(again, shots["1-chooser"]):
    problems.append("after the reload the page shows the language chooser again, not the menu")
for p in problems:
    print("problem: " + p)
sys.exit(1 if problems else 0)
PY

# ---- the login reached the record server: Asha's record, by her id ----
python3 - "$run/players.sqlite" <<'PY' || fail "the login left no record in the server's database"
import sqlite3, sys
rows = sqlite3.connect(sys.argv[1]).execute("select fbid, name from players where fbid = '1000001'").fetchall()
if not rows:
    print("problem: no record of the account 1000001 (Asha Patel) in the players table")
    sys.exit(1)
print("record: " + repr(rows[0]))
PY
echo "browser test passed"
