#pragma once
// The shoe of one round and its shuffle.
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "rules/CardValue.h"

namespace rules {

// The values of deckCount decks in the order they are built: per deck suits
// 1..4 with ranks 2..14 each, then two printed jokers (suit 0, rank 0,
// joker). 54 values per deck.
std::vector<CardValue> newDeckValues(int deckCount);

// Sattolo's shuffle: for p from the last index down to 1 swap p with a q
// drawn as range(0, p), an integer in [0, p). The result is one cycle, so no
// value keeps its index. The table and a Round shuffle with it, so the same
// numbers give the same stock.
template <class T, class Range>
void sattoloShuffle(std::vector<T>& values, Range&& range) {
    for (int p = static_cast<int>(values.size()) - 1; p >= 1; --p) {
        const int q = range(0, p);
        std::swap(values[static_cast<size_t>(p)], values[static_cast<size_t>(q)]);
    }
}

// A seeded generator that draws integers exactly as the program's shared one
// does (a 64-bit Mersenne twister and a uniform integer distribution), so
// that a Round dealt with the seed of a table deals the table's hands.
class SeededRandom {
public:
    explicit SeededRandom(uint64_t seed) : gen_(seed) {}
    // Uniform in [minInclusive, maxExclusive); minInclusive for an empty range.
    int range(int minInclusive, int maxExclusive) {
        if (maxExclusive <= minInclusive) return minInclusive;
        std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
        return d(gen_);
    }
    int operator()(int minInclusive, int maxExclusive) { return range(minInclusive, maxExclusive); }

private:
    std::mt19937_64 gen_;
};

}  // namespace rules
