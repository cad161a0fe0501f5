#pragma once
// The scene's dealer: has the table's round deal (BoardManager::dealRound),
// lays its shoe out as the stock and plays the deal: thirteen cards to every
// seat with a flying card in the order the round dealt them, the first waste
// card, the wild joker's cut and its announcement; and refills an exhausted
// stock from the waste pile as the round did.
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
    // At the cut: every value on the table (the stock, the waste pile, the
    // hands, the cut card) is a joker as the table's round says, before the
    // cut is announced. Without a round (or for a shoe it did not deal) the
    // cut rank is.
    void markJokers(const CardValueRef& cut);
    eng::Co showAnimation(int playerID);
    // A face-down flying card under deckTransform (click and drag off).
    eng::GameObject* createCard();

    // The counter label shows n.
    void showCount(int n);
    // A card is on its way from the stock to the waste pile (after the deal
    // or a refill): the table's piles catch up with the round's when it lands.
    bool turningWasteCard() const { return turningWaste_ > 0; }
    // Until the deal's first waste card lies on the pile no seat may draw.
    bool wasteDealt() const { return wasteDealt_; }
    // A seat drew from the stock the card on its way to the waste pile: the
    // round had turned it already, so the seat took it from there, and the
    // card the flight then turns is turned on the round too.
    void turnedCardTaken() { turnedCardTaken_ = true; }

private:
    std::vector<int> dealtTo_;  // the seat of every dealt card, in the order dealt
    int turningWaste_ = 0;
    bool wasteDealt_ = false;
    bool turnedCardTaken_ = false;
    // Seat s of the table, or null.
    static Seat* seatAt(int seat);
};
