/*
 * Draws all numbers from one function-local generator, seeded from the random device on first use
 * until seed() resets it.
 */
#include "engine/Random.h"

namespace eng {
namespace {
std::mt19937_64& gen() {
    static std::mt19937_64 g{std::random_device{}()};
    return g;
}
}  // namespace

void Random::seed(uint64_t s) { gen().seed(s); }
std::mt19937_64& Random::engine() { return gen(); }

int Random::range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // This distribution includes both ends, hence the minus one: range(0, 3) gives 0, 1 or 2.
    std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
    return d(gen());
}

float Random::rangeF(float minInclusive, float maxInclusive) {
    if (maxInclusive <= minInclusive) return minInclusive;
    std::uniform_real_distribution<float> d(minInclusive, maxInclusive);
    return d(gen());
}

float Random::value() { return rangeF(0.f, 1.f); }

}  // namespace eng
