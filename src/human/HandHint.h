#pragma once
// The hint of the human's turn, from the hand solver (the same advice as the
// simulator's solver player, rules/HandAdvice):
//  - before the draw: which pile to draw from (its highlight pulses) and,
//    for the waste card, the card that then goes;
//  - after the draw: the card to throw (a badge on the card), or that the
//    hand is complete and can be declared;
//  - a second press while the hint stands arranges the hand as the solver
//    would (after the draw with the card to throw alone and selected, so that
//    Discard throws it).
// The hint goes as soon as the turn moves on (a draw, a discard, the end of
// the turn, a declaration or a drop).
#include <string>

#include "engine/Object.h"
#include "engine/Picture.h"
#include "engine/Ui.h"
#include "rules/CardValue.h"

class User;
class Waste;

class HandHint : public eng::ComponentOf<HandHint> {
public:
    eng::Ref<User> seat;
    eng::Ref<eng::GameObject> plate;  // the hint's text, shown while it stands
    eng::Ref<eng::Text> label;        // what to do
    eng::Ref<eng::Text> moreLabel;    // that a second press arranges the hand
    eng::Ref<eng::GameObject> stockMark, wasteMark;  // highlights over the piles
    eng::Sprite throwBadge;           // put on the card to throw
    eng::Ref<Waste> waste;            // its top card is the one the advice weighs
    // The labels' size in Latin text; the Indic scripts read a little larger.
    int fontSize = 19, moreFontSize = 15;
    static constexpr int kScriptSizeBonus = 4;

    enum class Step { None, Draw, Throw, Declare };
    struct Advice {
        Step step = Step::None;
        bool fromWaste = false;  // Draw: the waste card rather than the stock
        CardValueRef waste;      // Draw: the waste card the advice looked at
        CardValueRef card;       // Draw: the card to throw after taking the waste card; Throw: the card to throw
    };

    void update() override;     // the hint goes once the turn moves on; the highlight pulses
    bool frameWorkIdle() const override { return !shown_; }
    void onDisable() override;  // no hint left behind
    void requiredReferences(eng::RequiredRefs& r) override;

    // The hint button.
    void OnHint();
    // The seat may ask for a hint now: its own turn, before or after the
    // draw, nothing in flight, neither declared nor dropped.
    bool canHint() const;
    bool showing() const { return shown_; }
    const Advice& current() const { return advice_; }

    // What the solver advises for the seat as it stands, the waste pile's
    // top card being `top`.
    static Advice adviseFor(const User& u, const CardValueRef& top);
    // The line the hint shows, in the player's language.
    static std::string line(const Advice& a);
    // A card as the hint names it: rank and suit sign ("7♥", red suits in
    // red), "Joker" for a printed joker.
    static std::string cardName(const CardValue& c);

private:
    // The state the hint was given for; any change ends it.
    struct Key {
        bool myTurn = false, canDraw = false, canDiscard = false, inFlight = false, out = false;
        size_t cards = 0;
        bool operator==(const Key&) const = default;
    };
    Key keyNow() const;
    void show(const Advice& a);
    void clear();
    void arrange();

    bool shown_ = false;
    Key shownFor_;
    Advice advice_;
    eng::Ref<eng::GameObject> badge_;  // on the card to throw
};
