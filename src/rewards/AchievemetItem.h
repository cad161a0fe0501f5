#pragma once
// One row of the achievements or daily-quests panel: name, description,
// reward, the count against its target, and the claim button.
#include <string>

#include "core/Achievement.h"
#include "engine/Object.h"
#include "engine/Ui.h"

class AchievemetItem : public eng::ComponentOf<AchievemetItem> {
public:
    eng::Ref<eng::Text> achivementName, description, rewardText, condition;
    eng::Ref<eng::Image> icon;
    eng::Ref<eng::Button> claim;

    int id = 0;
    std::string nameId;
    int reward = 0;
    int progress = 0;
    bool isDone = false;
    bool isClaimed = true;
    AchievementSystem::Achievement achivemet;

    // Shows the entry and brings its stored record in line with it.
    void setUpAchivement(const AchievementSystem::Achievement& entry);
    void setUpAchivement();  // again with achivemet
    // Pays the reward once the target is reached; only once.
    void claimAchivement();
    // Writes the record under id.
    static void saveValue(const std::string& id, const std::string& value);

    // The row template used by both panels.
    static std::shared_ptr<eng::GameObject> makeRowTemplate(eng::Sprite iconSprite);

private:
    void markClaimed();
    // The claim button pressable and bright only while the reward waits.
    void showClaimState();
};
