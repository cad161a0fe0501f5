#!/usr/bin/env bash
# Figures of the browser build, measured in Debian's chromium against a
# rummy-server of its own on the loopback (not a test: it prints numbers).
#
#   bench/web-figures.sh BUILD_DIR [SHOTS_DIR]
#     BUILD_DIR: the desktop build with rummy-server (build-web/play is served)
#     SHOTS_DIR: also saves screenshots of the menu and a table in English,
#                Hindi and Gujarati there
set -euo pipefail
build=${1:?usage: web-figures.sh BUILD_DIR [SHOTS_DIR]}
shots=${2:-}
root=$(cd "$(dirname "$0")/.." && pwd)
play=$root/build-web/play
[[ -f $play/rummy.wasm ]] || { echo "no browser build in $play (make web)" >&2; exit 1; }
work=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$work"' EXIT

mods=$build/web-test/node
if [[ ! -d $mods/node_modules/puppeteer-core ]]; then
    mkdir -p "$mods" && cp "$root/tests/web/package.json" "$root/tests/web/package-lock.json" "$mods/"
    (cd "$mods" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --ignore-scripts --no-audit --no-fund >/dev/null)
fi
cp "$root/bench/web-figures.mjs" "$mods/"

"$build/rummy-server" --port 0 --quiet --rate-limit 0 --open-records --db "$work/players.sqlite" \
    --data-dir "$work/server" --web-dir "$play" >"$work/server.out" 2>"$work/server.log" &
pids+=($!)
for _ in $(seq 1 100); do
    port=$(sed -n 's|^listening on http://127.0.0.1:\([0-9]*\)$|\1|p' "$work/server.out")
    [[ -n "$port" ]] && break
    sleep 0.1
done
origin="http://127.0.0.1:$port"
echo "browser build: $(du -b "$play/rummy.wasm" | cut -f1) bytes of WebAssembly ($(du -b "$play/rummy.wasm.gz" | cut -f1) gzip), $(du -b "$play/rummy.data" | cut -f1) of data ($(du -b "$play/rummy.data.gz" | cut -f1) gzip), $(du -b "$play/rummy.js" | cut -f1) of script"
[[ -n $shots ]] && mkdir -p "$shots"
node "$mods/web-figures.mjs" \
    "$origin/play/?RUMMY_UNDER_TEST=1&RUMMY_LINK_OPENER=record:/tmp/links.txt&RUMMY_PROBE_URL=http://127.0.0.1:$port/" "$work" $shots
python3 - "$work" <<'PY'
import sqlite3, sys
w = sys.argv[1]
coin = lambda f: sqlite3.connect(f"{w}/{f}").execute("select value from prefs where key='coin'").fetchone()[0]
b, m, k = coin("prefs-before.sqlite"), coin("prefs-at-close.sqlite"), coin("prefs-after-reopen.sqlite")
print(f"coins before leaving the table {b}, in memory at the close {m}, after reopening {k}: "
      + ("the change survived" if k == m and m != b else "the change was LOST" if k == b and m != b else "no change seen"))
PY
