#include "lang/StringTable.h"

const std::vector<LocalizationData>& stringTable() {
    static const std::vector<LocalizationData> table = [] {
        std::vector<LocalizationData> all;
        for (auto&& set : {shellStrings(), menuStrings(), gameStrings(), rewardStrings(), onlineStrings(), messageStrings()})
            all.insert(all.end(), set.begin(), set.end());
        return all;
    }();
    return table;
}
