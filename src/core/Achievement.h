#pragma once
// One entry of an achievements or daily-quests catalogue.
#include <string>

namespace AchievementSystem {

struct Achievement {
    int id = 0;
    std::string nameId;       // the counter's name and the key of its record
    std::string name;         // string key of the shown name
    std::string description;  // string key of the description; "{0}" is the target, "{1}" the stake
    int reward = 0;           // coins paid on claim
    int condition = 1;        // target count
    int progress = 0;
    bool isDone = false;
    int stake = 0;            // the stake per point a stake achievement names (0 for none)
};

}  // namespace AchievementSystem
