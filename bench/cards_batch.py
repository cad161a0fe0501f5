#!/usr/bin/env python3
"""Writes the input of `rummy-cards classify --batch`: random groups of 3 to 5 cards, one per line.

    bench/cards_batch.py [COUNT] [SEED]    (defaults 200000 and 1)

Half the groups are near-runs (consecutive ranks of one suit, one card sometimes swapped for a
joker or a card of another suit), the rest any cards; some lines cut a wild rank (--joker RANK),
some carry printed jokers or a starred wild joker. Every line is a hand a two-deck shoe can deal.
"""
import random
import sys

RANKS = ["2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K", "A"]
SUITS = "CDHS"


def card(rng, rank=None, suit=None):
    r = RANKS[rng.randrange(13)] if rank is None else rank
    s = SUITS[rng.randrange(4)] if suit is None else suit
    return r + s


def near_run(rng, n):
    suit = SUITS[rng.randrange(4)]
    start = rng.randrange(14 - n)
    cards = [RANKS[(start + i) % 13] + suit for i in range(n)]
    roll = rng.random()
    if roll < 0.35:
        cards[rng.randrange(n)] = "PJ"
    elif roll < 0.55:
        cards[rng.randrange(n)] = card(rng)
    elif roll < 0.7:
        i = rng.randrange(n)
        cards[i] += "*"
    return cards


def any_group(rng, n):
    cards = []
    for _ in range(n):
        cards.append("PJ" if rng.random() < 0.08 else card(rng))
    if rng.random() < 0.3:  # a set
        rank = RANKS[rng.randrange(13)]
        cards = [rank + s for s in rng.sample(SUITS, min(n, 4))] + cards[: max(0, n - 4)]
    return cards


def possible(cards):
    seen = {}
    for c in cards:
        key = c.rstrip("*")
        seen[key] = seen.get(key, 0) + 1
    return all(v <= (4 if k == "PJ" else 2) for k, v in seen.items())


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 200000
    rng = random.Random(int(sys.argv[2]) if len(sys.argv) > 2 else 1)
    out = []
    while len(out) < count:
        n = rng.randint(3, 5)
        cards = near_run(rng, n) if rng.random() < 0.5 else any_group(rng, n)
        if not possible(cards):
            continue
        rng.shuffle(cards)
        words = cards
        if rng.random() < 0.3:
            words = ["--joker", RANKS[rng.randrange(13)]] + cards
        out.append(" ".join(words))
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
