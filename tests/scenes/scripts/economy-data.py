#!/usr/bin/env python3
"""Makes the data folder that economy.script expects.

    tests/scenes/scripts/economy-data.py DIR

DIR must not hold a saved game yet. It gets a prefs.sqlite holding what the
script's player has: 700 coins, the name "Guest", English chosen, the first
start behind them, and nothing else (no quests drawn today, no reminders
switched on), written as the game writes its store: one row per key with a
type tag (1 whole number, 2 float as its 32-bit pattern, 3 text).

The rest of the state matters to the script: the shared random generator
that --seed starts also draws the day's quests and a reminder's text, so a
folder the game has already used gives the wheel another prize.
"""
import os
import sqlite3
import struct
import sys


def float_bits(x):
    return struct.unpack("<i", struct.pack("<f", x))[0]


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    folder = sys.argv[1]
    store = os.path.join(folder, "prefs.sqlite")
    if os.path.exists(store):
        print(f"economy-data: {store} exists already; give a new folder", file=sys.stderr)
        return 1
    os.makedirs(folder, exist_ok=True)
    db = sqlite3.connect(store)
    db.execute("CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID")
    db.executemany("INSERT INTO prefs(key, type, value) VALUES(?, ?, ?)", [
        ("isFirstGameLaunch", 1, 1),
        ("coin", 2, float_bits(700.0)),
        ("name", 3, "Guest"),
        ("language", 3, "English"),
    ])
    db.commit()
    db.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
