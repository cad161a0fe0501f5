#pragma once
// The line that tells the player what the table waits for, in the player's
// language: "Your turn: draw a card" until the human has drawn, "Discard a
// card" until the discard, and once a seat has declared, who declared (with
// the hint to press Declare when the human still has to show the hand);
// after the human's drop, that the others play on.
// Hidden otherwise, and while the deal is still under way (until the wild
// joker's indicator lies in its place). It reads the table's state once a
// frame, so it follows every way a turn moves on; the line itself (a
// look-up in the string table of the saved language) is made again only
// when that state has moved or the language has changed
// (LocalizationManager::OnChangeFonts).
#include <string>
#include <tuple>

#include "engine/Object.h"
#include "engine/Ui.h"

class TurnPrompt : public eng::ComponentOf<TurnPrompt> {
public:
    eng::Ref<eng::GameObject> plate;  // shown with the line
    eng::Ref<eng::Text> label;
    // The label's size in Latin text; the Indic scripts read at a few
    // points more (the line must still fit two lines of its plate).
    int fontSize = 22;
    static constexpr int kScriptSizeBonus = 4;

    void onEnable() override;
    void update() override;
    bool frameWorkIdle() const override;  // the line shown is the table's

    // The line for the table as it stands; "" when there is nothing to say.
    static std::string currentLine();

private:
    // What the line depends on, besides the language.
    using State = std::tuple<bool, bool, int, std::string, bool, bool, int, int, bool, bool, int>;
    static State currentState();
    State shown_{};
    std::string line_;
    bool stale_ = true;  // the line must be made again (first frame, new language)
};
