#pragma once
// One group of a bot's hand, as plain data owned by its policy
// (StandardPolicy). Besides
// classifying itself with the shared meld rules it records, after each
// analysis (FindMissingCards), what it lacks: the values that would complete
// or extend it, whether it is a sequence or set candidate, and which of its
// cards it offers for discarding.
//
// A group is no scene object: the seat's analyses make, fill and empty
// groups without touching the scene, and the seat shows them afterwards
// (Bot::syncDisplay) on display objects bound to the groups. Each card of the
// hand knows the group holding it (HandCard::botGroup).
#include <string>
#include <utility>
#include <vector>

#include "core/Enums.h"
#include "bots/HandCard.h"
#include "rules/CardValue.h"
#include "rules/MeldRules.h"

class StandardPolicy;
struct HandCard;

class BotCardGroup {
public:
    using Cards = std::vector<HandCard*>;

    // Room for a whole hand in every list, so that filling a group never
    // allocates.
    BotCardGroup();

    Cards group;                    // group order after every update
    Cards cardsRequiredWithinHand;  // claimed in the within-hand pass
    int groupSuit = 0;
    StandardPolicy* bot = nullptr;
    int points = 0;
    Enums::Meld meld = Enums::Meld::None;
    std::vector<CardValueRef> missingCards;
    // Offered for discarding by the last analysis. Entries may outlive a
    // card's stay in the group (a later analysis renews them), so they are
    // handles: a card that has left the table reads as null.
    std::vector<HandCardRef> discardCard;
    int requiredJoker = 0;  // 1 one short / extendable / two-card set, -1 none, 0 never analysed
    std::string reCards;
    bool canBeSeq = false;
    bool canBeSet = false;

    // ---- cards in and out ----
    void addCards(const Cards& cards);
    void addCards(const std::vector<HandCardRef>& cards);
    void addCard(HandCard* g);
    void removeCard(HandCard* g);
    void UpdateGroup();
    void addMissingCard(CardValueRef mcv);
    void removeMissingCard(const CardValue& rcv);
    void clearMissingCards() { missingCards.clear(); }
    void addDiscardard(HandCard* g);
    void removeDiscardCard(HandCard* g);
    void clearDiscardCards() { discardCard.clear(); }
    void addCardWithIn(HandCard* g);
    void clearCardsWithInHand() { cardsRequiredWithinHand.clear(); }
    void AddCardsInGroup();
    bool isRequired(const CardValue& cv) const;
    bool isRequired(const HandCard* card) const;
    bool isAllJokers() const;
    bool canBreakTwoJoker() const;
    bool canSplit(HandCard* g);

    // ---- classification (the shared meld rules, bot variant) ----
    void CheckMeld();
    bool isMeld() const { return meld::isMeld(meld); }
    void CountPoints();
    bool IsPureRun() const;
    bool IsRunWithAce() const;
    bool CanBeRun() const;
    bool IsSet() const;
    bool CanBeSet() const;
    int getJokersCount() const;
    Cards getJokersCards() const;
    Cards getNonJokerCards(bool isSameSuit = false) const;
    bool hasThisCard(const CardValue& cv) const;
    bool hasDuplicateCards(const CardValue& cv) const;
    static HandCard* GetMinCard(const Cards& hand);
    static HandCard* GetMaxCard(const Cards& hand);
    static HandCard* GetMaxCardLessThan(const Cards& hand, const CardValue& cv);
    int GetCardsCount() const { return static_cast<int>(group.size()); }

    // ---- analysis ----
    void FindMissingCards();
    bool isThisSet();
    static std::vector<CardValueRef> getSetCardsValues(int rank);
    std::vector<CardValueRef> GetPossibleSeqFrom(const HandCard* min, const HandCard* max) const;
    void ChoosDiscardCard();
    void CreateSequences();
    void CreatePureSequence();

    // The values of the group's cards, in group order.
    std::vector<CardValueRef> values() const;
    // The group's cards as shown: the order of its last classification.
    const Cards& displayCards() const { return shown_; }
    // The stripe colour of its last classification.
    meld::Stripe stripeColor() const { return stripe_; }
    // The group found itself empty and left the hand. Such a group takes no
    // more cards; the seat keeps it among its groups until the frame ends
    // (sweeps of that frame still visit it), then reuses it.
    bool isRemoved() const { return removed_; }
    long removedInFrame() const { return removedFrame_; }
    // The group has changed since its last FindMissingCards().
    bool needsAnalysis() const { return needsAnalysis_; }

    // A fresh group for the policy (a reused one is cleared first); the
    // display object the seat bound to it stays with it.
    void reset(StandardPolicy* owner);

private:
    void analyse();  // FindMissingCards() without its bookkeeping
    // CheckMeld() and CountPoints() on values already taken from the group.
    void classifyValues(const std::vector<CardValueRef>& vals);
    // The same on the group's own cards; nothing is classified again while
    // they keep their values.
    void classifyGroup();
    // Moves a card in; with `left`, the group it leaves is only noted there
    // (the caller updates it), otherwise updated at once.
    void moveIn(HandCard* g, std::vector<BotCardGroup*>* left = nullptr);
    void addIncoming();  // addCards of the list in incoming_
    void applyClassification();
    // The seat's shared value object for a suit and rank (made once).
    CardValueRef valueRef(int suit, int rank) const;
    void takeOut(HandCard* g);
    // The owner's log lines.
    void note(const std::string& line) const;
    void warn(const std::string& line) const;  // from the list, without an update
    // Scratch lists kept for their capacity: a steady analysis allocates no
    // lists.
    Cards incoming_, work_, chains_, split_;
    std::vector<int> chainEnds_;
    std::vector<BotCardGroup*> left_;
    std::vector<meld::RunEntry> run_;
    std::vector<CardValueRef> wanted_;
    bool removed_ = false;
    long removedFrame_ = -1;
    bool needsAnalysis_ = true;
    Cards shown_;  // display order of the last classification
    meld::Stripe stripe_ = meld::kDeadWoodStripe;
    // The last classification and the values it was made for (suit, rank,
    // joker flag in group order): the rules read nothing else, so the same
    // values give the same answer.
    struct ClassKey {
        int suit, rank;
        bool joker;
        bool operator==(const ClassKey&) const = default;
    };
    std::vector<ClassKey> classifiedKey_;
    meld::Classification classified_;
    bool hasClassified_ = false;
};
