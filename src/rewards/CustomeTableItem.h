#pragma once
// A preset table button with a fixed stake per point. It needs a balance of
// 140 times its stake; the test made when the button is created makes it
// look disabled, the test made on the press refuses it and shows the menu's
// not-enough-coins notice. The button stays pressable, so that the press
// can say why nothing starts.
#include <string>

#include "engine/Object.h"
#include "engine/Ui.h"

class CustomeTableItem : public eng::ComponentOf<CustomeTableItem> {
public:
    std::string title;  // the caption (a string key when the title label is bound to one)
    int points = 10;
    int minCoins = 0;
    eng::Ref<eng::Text> titleText, pointsText, minCoinsText;

    void awake() override;
    void OnSelectClick();
    bool looksDisabled() const;

    // Captions in front of the two numbers (the scene passes the player's
    // language); the English ones by default.
    std::string pointsPrefix = "Points : ";
    std::string minChipsPrefix = "Min Chips : ";

private:
    void lookDisabled(bool on);
};
