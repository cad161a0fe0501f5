#pragma once
// The human seat played from the keyboard, so that a whole round needs no
// mouse. A focus mark (a bright frame) shows the chosen card, or the chosen
// pile, from the first key on:
//  - Left / Right choose a card of the hand, in the order the hand shows
//    them; Up goes to the piles (Left / Right: the stock or the discard
//    pile), Down back to the hand;
//  - Space selects or lets go the chosen card (a click on it); on a pile,
//    Space or Enter draws from it (the pile's own button);
//  - Enter picks the chosen card up: Left / Right then carry it over the
//    groups of the hand, to a new group past the last one included; Enter
//    puts it down there (the drop of a drag), Escape puts it back; D throws
//    it when a discard is allowed;
//  - D discards: the selected card, or the chosen one when not exactly one
//    card is selected;
//  - G groups the selected cards; E declares while the Declare button shows;
//  - H, S and Y are the Hint, Sort and History buttons (Y closes an open
//    history too);
//  - Enter on the score board starts the next round.
// Each key does what the button or the click it stands for does, and only
// when that could be done now; while a panel or pop-up is open over the
// table the keys act on nothing under it. After a draw the focus follows the
// drawn card once it has landed. Keys are left alone while a text field has
// the typing focus.
#include <vector>

#include "engine/Object.h"
#include "engine/Picture.h"

class Card;
class CardGroup;
class DiscardHistory;
class TableTools;
class User;

class KeyboardPlay : public eng::ComponentOf<KeyboardPlay> {
public:
    eng::Ref<User> seat;
    eng::Ref<TableTools> tools;          // the Hint, Sort and History buttons
    eng::Ref<DiscardHistory> history;    // closed again by its key
    eng::Ref<eng::GameObject> stock, waste;  // the piles' pictures (where the mark goes)
    eng::Ref<eng::GameObject> mark;      // the focus mark (an Image, no pointer hits)
    // How far a card carried over the hand is lifted above its group.
    static constexpr float kCarryLift = 70;
    // The mark's margin around what it frames.
    static constexpr float kMarkMargin = 7;

    enum class Zone { Hand, Piles };

    void update() override;      // the keys
    void lateUpdate() override;  // the mark follows its card
    void onDisable() override;   // a carried card is put back
    void requiredReferences(eng::RequiredRefs& r) override;

    // The hand's cards in the order the hand shows them.
    std::vector<Card*> handOrder() const;
    Card* focused() const { return focus_.get(); }
    Card* carried() const { return held_.get(); }
    Zone zone() const { return zone_; }
    int pile() const { return pile_; }  // 0 the stock, 1 the discard pile
    bool markShown() const;

    // The frame of the mark (white: the Image tints it).
    static eng::Sprite markSprite();

    struct Parts {
        User* seat = nullptr;
        TableTools* tools = nullptr;
        DiscardHistory* history = nullptr;
        eng::GameObject* stock = nullptr;      // the stock's picture
        eng::GameObject* waste = nullptr;      // the waste pile
        eng::GameObject* handCards = nullptr;  // the hand's container, a child of canvas
    };
    // Under canvas, with the mark drawn right above the hand.
    static KeyboardPlay* buildInto(eng::GameObject* canvas, const Parts& parts);

private:
    void moveFocus(int step);
    void pickUp(Card* c);
    void putDown();
    void cancelCarry();
    void throwCarried();
    void discard();
    void carryTo(int slot);
    std::vector<CardGroup*> groups() const;
    void placeCarried();
    bool inTurnToAct() const;

    Zone zone_ = Zone::Hand;
    int pile_ = 0;
    eng::Ref<Card> focus_;
    int focusIndex_ = 0;  // where the focus was, for when its card goes
    eng::Ref<Card> held_;
    int slot_ = 0;        // the carried card's place: a group's index, or the count for a new group
    bool used_ = false;   // a key of the game was pressed: the mark shows
    bool followDrawn_ = false;
};
