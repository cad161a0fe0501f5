#pragma once
// The one shared random generator of the program. Seedable (--seed) so that
// tests and simulations are reproducible.
#include <cstdint>
#include <random>

namespace eng {

class Random {
public:
    static void seed(uint64_t s);
    // Uniform integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
    static int range(int minInclusive, int maxExclusive);
    // Uniform float in [minInclusive, maxInclusive].
    static float rangeF(float minInclusive, float maxInclusive);
    // Uniform in [0, 1].
    static float value();
    static std::mt19937_64& engine();
};

}  // namespace eng
