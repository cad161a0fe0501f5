#pragma once
// Scene data of the main menu: the achievement and daily-quest catalogues,
// the stake buttons' steps, the fortune wheel's prizes and the shop's
// catalogue.
#include <vector>

#include "core/Achievement.h"
#include "core/Enums.h"
#include "rewards/Themes.h"

namespace scenes {

// The steps the stake buttons pass (CustomeTable::Incr...Points). Raising
// by 50 walks the round stakes 10, 50, 100, 200, ... 1000, 2000, ...;
// lowering by 45 makes the in-between stakes reachable, so that every stake
// an achievement names can be chosen with the two buttons.
struct StakeSteps {
    int raise;
    int lower;
};
constexpr StakeSteps kStakeSteps{50, -45};

// The twelve prizes of the fortune wheel, sector by sector.
std::vector<int> wheelPrizes();

// The shop's items of one category, in the order of their ids: the first
// item of each category is free, the others have a price.
std::vector<Themes> shopCatalogue(Enums::ThemeItem category);

// Every counter the game advances for good: "welcome", "won250", the 18
// stake achievements, "Spiner" and "video".
std::vector<AchievementSystem::Achievement> achievementCatalogue();
// The daily quests, three of which are drawn each day. Their counters are
// cut back every day, so none of them appears in the achievements.
std::vector<AchievementSystem::Achievement> dailyQuestCatalogue();

}  // namespace scenes
