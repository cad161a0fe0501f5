#pragma once
// Integer sums and differences that stop at the type's limits instead of
// wrapping around (undefined behaviour for signed types). For counters and
// balances read from saved state, which may hold any value.
#include <concepts>
#include <limits>

namespace eng {

template <std::integral T>
constexpr T saturatingAdd(T a, T b) {
    T r{};
    if (!__builtin_add_overflow(a, b, &r)) return r;
    return b > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
}

template <std::integral T>
constexpr T saturatingSub(T a, T b) {
    T r{};
    if (!__builtin_sub_overflow(a, b, &r)) return r;
    return b < 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
}

}  // namespace eng
