#pragma once
// One row of the friend-reward list: the friend's name and picture (asked of
// the graph when the row starts) and the collect button, which pays 10000
// coins once.
#include <memory>
#include <string>
#include <string_view>

#include "engine/Object.h"
#include "engine/Ui.h"

class FriendsData : public eng::ComponentOf<FriendsData> {
public:
    std::string fbid;
    eng::Ref<eng::Image> dp;        // the friend's picture (a placeholder until it arrives)
    eng::Ref<eng::Text> userName;   // the friend's name, shown as plain text
    bool collected = false;

    void start() override;
    // Saves the friend as rewarded, adds the coins and hides the row; a row
    // pays only once, also when "OnCollect" reaches it again.
    void OnCollect();
    void onMessage(std::string_view message) override;

    // A row template: placeholder picture, name label and collect button.
    static std::shared_ptr<eng::GameObject> makeRowTemplate(eng::Sprite placeholder);
};
