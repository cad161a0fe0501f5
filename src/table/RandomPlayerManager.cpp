/*
 * Fills the shared name and avatar settings when the component wakes: names by splitting the comma
 * list, avatar numbers by a random shuffle.
 */
#include "table/RandomPlayerManager.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <utility>

#include "art/Avatars.h"

void RandomPlayerManager::awake() {
    std::vector<std::string>& names = playerNames.get();
    names.clear();
    const std::string& s = playerNamesString;
    size_t from = 0;
    for (;;) {
        size_t comma = s.find(',', from);
        // Empty pieces stay as entries: "A,,B" gives three names, the middle one empty.
        names.push_back(s.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    int count = avatarCount ? avatarCount() : static_cast<int>(art::avatars().size());
    dp = shuffledAvatars(count);
}

std::vector<int> RandomPlayerManager::shuffledAvatars(int count) {
    auto seed = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    std::mt19937 gen(static_cast<std::mt19937::result_type>(seed ^ (seed >> 32)));
    std::uniform_int_distribution<int32_t> key(0, INT32_MAX);
    std::vector<std::pair<int32_t, int>> keyed;
    // Each number from 4 up gets a random key, and sorting by key shuffles them. A count of 6
    // gives 4 and 5 in some order; 4 or less gives an empty list.
    for (int i = 4; i < count; ++i) keyed.emplace_back(key(gen), i);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<int> out;
    out.reserve(keyed.size());
    for (auto& k : keyed) out.push_back(k.second);
    return out;
}
