/*
 * Supplies the fixed data the main menu is built from. The achievement and quest lists are made by
 * one helper from literals and a stake table, while the shop list pairs price tables with the
 * preview functions of the art code. Each call builds a fresh vector and nothing here keeps
 * changing state, so callers may alter what they get.
 */
#include "scenes/MenuCatalogue.h"

#include <string>

#include "art/CardArt.h"
#include "art/RewardArt.h"
#include "art/TableArt.h"

namespace scenes {

namespace {

// name and description take text keys such as "ach_desc_wins", not finished text. stake stays 0
// for entries that are not tied to a stake.
AchievementSystem::Achievement entry(int id, std::string nameId, std::string name, std::string description,
                                     int reward, int condition, int stake = 0) {
    AchievementSystem::Achievement a;
    a.id = id;
    a.nameId = std::move(nameId);
    a.name = std::move(name);
    a.description = std::move(description);
    a.reward = reward;
    a.condition = condition;
    a.stake = stake;
    return a;
}

// wins becomes the achievement's condition and also multiplies its reward, so changing it moves
// both.
struct StakeEntry {
    int stake;
    const char* nameId;
    const char* nameKey;
    int wins;
};

// Rewards grow with the stake: about 50 points' worth per win asked for.
constexpr StakeEntry kStakes[] = {
    {10, "Apprentice", "ach_Apprentice", 5},          {50, "Bagman", "ach_Bagman", 5},
    {100, "Best_Bet", "ach_Best_Bet", 5},             {250, "Burn_Card", "ach_Burn_Card", 5},
    {500, "Card_Shark", "ach_Card_Shark", 5},         {1000, "Joker", "ach_Joker", 3},
    {2500, "Kitty", "ach_Kitty", 3},                  {5000, "Live_Card", "ach_Live_Card", 3},
    {7500, "Lucky_Charm", "ach_Lucky_Charm", 3},      {10000, "Outdraw", "ach_Outdraw", 3},
    {12500, "Deadwood", "ach_Deadwood", 2},           {15000, "Real_Money", "ach_Real_Money", 2},
    {25000, "Drink_Pot", "ach_Drink_Pot", 2},         {30000, "The_Hustler ", "ach_The_Hustler", 2},
    {35000, "Pro_Player", "ach_Pro_Player", 1},       {40000, "Grand_Salami", "ach_Grand_Salami", 1},
    {50000, "High_Limit", "ach_High_Limit", 1},       {100000, "Max_Force", "ach_Max_Force", 1},
};

}  // namespace

std::vector<AchievementSystem::Achievement> achievementCatalogue() {
    std::vector<AchievementSystem::Achievement> list;
    int id = 0;
    list.push_back(entry(id++, "welcome", "ach_welcome", "ach_desc_first_round", 500, 1));
    list.push_back(entry(id++, "won250", "ach_won250", "ach_desc_wins", 25000, 250));
    for (const auto& s : kStakes) {
        // The product is an int and is formed before the cap applies, so stake times wins must
        // stay below about 42 million. Stake 10 with 5 wins gives 10 * 50 * 5 = 2,500; stake
        // 100000 with 1 win gives exactly 5,000,000.
        const int reward = s.stake * 50 * s.wins > 5'000'000 ? 5'000'000 : s.stake * 50 * s.wins;
        list.push_back(entry(id++, s.nameId, s.nameKey, s.wins == 1 ? "ach_desc_stake_one" : "ach_desc_stake",
                             reward, s.wins, s.stake));
    }
    list.push_back(entry(id++, "Spiner", "ach_Spiner", "ach_desc_spins", 1000, 10));
    list.push_back(entry(id++, "video", "ach_video", "ach_desc_videos", 2000, 10));
    return list;
}

// Ids restart at 0 here, so an id identifies an entry only together with the list it came from.
std::vector<AchievementSystem::Achievement> dailyQuestCatalogue() {
    return {
        entry(0, "DailyVideo", "quest_DailyVideo", "ach_desc_videos", 500, 2),
        entry(1, "DailyPlay", "quest_DailyPlay", "ach_desc_rounds", 300, 3),
        entry(2, "DailyWin", "quest_DailyWin", "ach_desc_win_one", 400, 1),
        entry(3, "DailyMarathon", "quest_DailyMarathon", "ach_desc_rounds", 1000, 8),
    };
}

std::vector<int> wheelPrizes() { return {250, 500, 100, 1000, 300, 750, 200, 2000, 400, 600, 150, 5000}; }

std::vector<Themes> shopCatalogue(Enums::ThemeItem category) {
    // Prices by item id; 0 is free.
    std::vector<int> prices;
    eng::Sprite (*preview)(int) = nullptr;
    int count = 0;
    switch (category) {
        case Enums::ThemeItem::CardFace:
            prices = {0, 0, 1500, 2500, 4000, 6000, 10000};
            preview = art::cardFacePreview;
            count = art::cardFaceSetCount();
            break;
        case Enums::ThemeItem::CardBack:
            prices = {0, 0, 1000, 1500, 2500, 4000};
            preview = art::cardBackPreview;
            count = art::cardBackCount();
            break;
        case Enums::ThemeItem::Background:
            prices = {0, 1200, 2000, 3000, 5000};
            preview = art::backgroundPreview;
            count = art::backgroundCount();
            break;
        case Enums::ThemeItem::Table:
            prices = {0, 1750, 3500, 7000};
            preview = art::tablePreview;
            count = art::tableCount();
            break;
    }
    std::vector<Themes> list;
    // Stops at the shorter of the art count and the price list: with 7 prices, an eighth card face
    // would not be listed. A category outside the switch leaves count at 0, so the null preview is
    // never captured or called.
    for (int id = 0; id < count && id < static_cast<int>(prices.size()); ++id) {
        Themes t;
        t.id = id;
        t.themeItem = static_cast<int>(category);
        t.price = prices[static_cast<size_t>(id)];
        t.isBuyable = t.price > 0;
        // preview and id are captured by value because the lambda outlives this loop; the sprite
        // is drawn only when drawSprite is called.
        t.drawSprite = [preview, id] { return preview(id); };
        list.push_back(std::move(t));
    }
    return list;
}

}  // namespace scenes
