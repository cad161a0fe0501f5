#pragma once
// The scene's dealer: builds and shuffles the shoe, deals thirteen cards to
// every seat with a flying card, turns the first waste card, cuts the wild
// joker and announces it, and refills an exhausted stock from the waste pile.
#include <memory>
#include <vector>

#include "engine/Coroutine.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Ui.h"
#include "rules/CardValue.h"
#include "table/Deck.h"
#include "table/TableSettings.h"

class Card;
class Seat;

class Dealer : public eng::ComponentOf<Dealer> {
public:
    static inline Dealer* instance = nullptr;

    // Seat of the dealer; dealing starts with the next seat. Kept across rounds.
    static inline TableSetting<int, &TableSettings::dealerPlyayerId> dealerPlyayerId;

    // Raised once when the thirteenth round of dealing is complete.
    static inline TableSetting<eng::Event<>, &TableSettings::cardDealt> OnCardDealt;
    // Raised once when the wild joker has been cut.
    static inline TableSetting<eng::Event<CardValueRef>, &TableSettings::jokerSelected> OnJokerSelected;

    std::unique_ptr<Deck> deck;
    int deckCount = 2;
    eng::Ref<eng::GameObject> deckTransform;  // where the stock lies; flights start here
    eng::Ref<eng::Text> cardsCounter;         // cards left in the stock
    std::shared_ptr<eng::GameObject> cardPrefab;
    eng::Ref<Card> joker;                     // the face-up wild-joker indicator
    eng::Ref<eng::GameObject> jokerTrans;     // the indicator's resting place
    std::vector<eng::Ref<Card>> deckObjects;  // only CreateStockDeck fills it
    // False from DistributeToAll until the deal's last flight has ended: the
    // thirteen rounds, the first waste card and the wild joker's indicator
    // come to rest beside the stock. (The turns start with the thirteenth
    // round already, see OnCardDealt.)
    bool dealDone = false;

    Dealer() = default;
    Dealer(const Dealer& o);

    void awake() override;
    void requiredReferences(eng::RequiredRefs& r) override;
    void onDestroy() override;

    // Builds the shoe, shows its count and starts the deal.
    void DistributeToAll();
    // After a turn with an empty stock: the waste pile becomes the stock
    // (read from the top down) and its top card is turned again.
    void restoreStockCards();
    // A fresh shoe laid out as card objects under deckTransform (not used by
    // the round flow).
    void CreateStockDeck();

    eng::Co dealCards();
    eng::Co dealToWaste();
    // Cuts the wild joker; ends once its indicator lies in its place.
    eng::Co choosJoker();
    eng::Co showAnimation(int playerID);
    // A face-down flying card under deckTransform (click and drag off).
    eng::GameObject* createCard();

    // The counter label shows n.
    void showCount(int n);

private:
    // Seat s of the table, or null.
    static Seat* seatAt(int seat);
};
