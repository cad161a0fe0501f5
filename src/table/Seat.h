#pragma once
// One seat of the table as the dealer, the turn loop and the score board
// see it. The human's seat and the bots implement it; the table never names
// either of them.
//
// A seat is the component on a seat object of BoardManager::Players. Its
// number is 1 to N; the seat played by the person at the screen is the
// last one (N).
#include <string>
#include <vector>

#include "engine/Coroutine.h"
#include "engine/Object.h"
#include "engine/Picture.h"
#include "engine/Ui.h"
#include "rules/CardValue.h"

class Card;

class Seat : public eng::Component {
public:
    // ---- who sits here ----
    virtual int seatNumber() const = 0;
    virtual void setSeatNumber(int seat) = 0;
    // The name the seat goes by at the table ("" when it has none).
    virtual std::string seatName() const = 0;
    virtual eng::Sprite seatPicture() const = 0;
    // The seat of the person at the screen: it declares, or shows its hand
    // after another seat declared, when the person presses Declare, and its
    // result is the player's balance.
    virtual bool playedByPerson() const { return false; }
    // A computer seat takes the name and avatar the table drew for it.
    virtual void updatePlayer(const std::string& /*name*/, int /*avatar*/) {}

    // ---- the round ----
    // A dealt card.
    virtual void addCard(CardValueRef cardValue) = 0;
    // The object the seat's hand is laid out in (cards fly to it).
    virtual eng::GameObject* handObject() const = 0;
    // The seat's turn: draws, discards (or declares) and passes the turn
    // (BoardManager::ChangeTurn); the turn loop waits for it to end.
    virtual eng::Co TurnHandler() = 0;
    virtual bool isDeclared() const = 0;
    // Another seat declared: `winner`.
    virtual void otherSeatDeclared(int /*winner*/) {}
    // After another seat declared, a seat that is not the person's shows
    // its hand as it stands; the table calls it for each in turn.
    virtual void declareHand() {}
    // The hand laid open to be shown in the score board's row; its object.
    virtual eng::GameObject* revealHand() = 0;
    // The labels of the hand's groups that show their points (none when the
    // seat shows none).
    virtual std::vector<eng::Text*> groupPointLabels() const { return {}; }
    // The points the seat shows (at most 80).
    virtual int handPoints() const = 0;
    // The points the seat settles for, which it keeps to show: 0 for the
    // winner; every other seat counts its hand again as it lies now (its
    // own count may date from before the wild joker was cut).
    virtual int settlePoints(bool winner) = 0;
    virtual void Reset() = 0;

    // ---- leaving the round (a drop) ----
    // The points the seat's drop cost; 0 while it plays. A seat that left
    // has its turns passed over and shows no hand at the end.
    virtual int leftRoundFor() const { return 0; }
    bool hasLeftRound() const { return leftRoundFor() > 0; }
    // It left after its first draw (a middle drop).
    virtual bool leftMidRound() const { return false; }
    // Every other seat left the round: this one wins it at once, as a
    // declaration.
    virtual void winAlone() {}
    // The fewest points the hand as it lies could count however arranged,
    // shown under the seat's name at the end; -1 for none.
    virtual int bestPossiblePoints() const { return -1; }

    // ---- what the table's state dump shows ----
    virtual const std::vector<eng::Ref<Card>>& handCards() const = 0;
    // The hand's groups in display order, each its cards in display order.
    virtual std::vector<std::vector<const Card*>> shownGroups() const = 0;
};
