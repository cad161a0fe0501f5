#pragma once
// The achievement and daily-quest catalogues of the main menu (scene data).
#include <vector>

#include "rewards/Achievement.h"

namespace scenes {

// Every counter the game advances for good: "welcome", "won250", the 18
// stake achievements, "Spiner" and "video".
std::vector<AchievementSystem::Achievement> achievementCatalogue();
// The daily quests, three of which are drawn each day. Their counters are
// cut back every day, so none of them appears in the achievements.
std::vector<AchievementSystem::Achievement> dailyQuestCatalogue();

}  // namespace scenes
