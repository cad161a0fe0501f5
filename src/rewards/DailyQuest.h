#pragma once
// The daily quests panel. On a new day (told by the day of the month) it
// draws three quests from its catalogue, cuts every daily counter back and
// sends the magic chest back to its first step; on the same day it shows the
// three drawn before.
#include <functional>
#include <string>
#include <vector>

#include "core/AchievementInterface.h"
#include "engine/Event.h"

class DailyQuest : public AchievementInterface {
public:
    static inline DailyQuest* instance = nullptr;

    std::vector<AchievementSystem::Achievement> TodayQuest;
    std::string QuestList = "QuestList";
    std::string LastDayQuest = "LastDayQuest";
    bool isNewDay = false;

    // Raised when the quests start on a new day, after the chest's step has
    // been stored as 0 (the magic chest goes back to its first step).
    static inline eng::Event<> OnNewDay;

    // Today's day of the month (1..31); the local clock unless a test sets it.
    static inline std::function<int()> dayOfMonth;
    static int today();

    std::shared_ptr<eng::Component> cloneComponent() const override {
        return std::make_shared<DailyQuest>(*this);
    }

    void awake() override;
    void start() override;
    void onDestroy() override;

    bool CheckDate();
    void FetchQuest();
    void ResetDailyQuest();
    void GetQuestList();
    void SetUpQuest();
    void UpdateQuest() { SetUpQuest(); }
    void SetUpAchivement() override { SetUpQuest(); }

    // Finished and won rounds since the last look advance the round-count
    // quests (the ids in roundQuestIds and winQuestIds).
    void CountRounds();
    std::vector<std::string> roundQuestIds{"DailyPlay", "DailyMarathon"};
    std::vector<std::string> winQuestIds{"DailyWin"};
};
