#pragma once
// One group of a bot's hand. Besides classifying itself with the shared meld
// rules it records, after each analysis (FindMissingCards), what it lacks:
// the values that would complete or extend it, whether it is a sequence or
// set candidate, and which of its cards it offers for discarding.
#include <string>
#include <utility>
#include <vector>

#include "core/Enums.h"
#include "engine/Object.h"
#include "engine/Ui.h"
#include "human/MeldRules.h"
#include "table/CardValue.h"

class Bot;
#include "table/Card.h"

class BotCardGroup : public eng::ComponentOf<BotCardGroup> {
public:
    std::vector<eng::Ref<Card>> group;                    // group order after every update
    std::vector<eng::Ref<Card>> cardsRequiredWithinHand;  // claimed in the within-hand pass
    int groupSuit = 0;
    eng::Ref<eng::Image> stripe;
    eng::Ref<Bot> bot;
    int points = 0;
    Enums::Meld meld = Enums::Meld::None;
    std::vector<CardValueRef> missingCards;
    std::vector<eng::Ref<Card>> discardCard;
    int requiredJoker = 0;  // 1 one short / extendable / two-card set, -1 none, 0 never analysed
    std::string reCards;
    bool canBeSeq = false;
    bool canBeSet = false;

    // ---- cards in and out ----
    void addCards(const std::vector<eng::Ref<Card>>& cards);
    void addCard(Card* g);
    void removeCard(Card* g);
    void UpdateGroup();
    void addMissingCard(CardValueRef mcv);
    void removeMissingCard(const CardValue& rcv);
    void clearMissingCards() { missingCards.clear(); }
    void addDiscardard(Card* g);
    void removeDiscardCard(Card* g);
    void clearDiscardCards() { discardCard.clear(); }
    void addCardWithIn(Card* g);
    void clearCardsWithInHand() { cardsRequiredWithinHand.clear(); }
    void AddCardsInGroup();
    bool isRequired(const CardValue& cv) const;
    bool isRequired(const Card* card) const;
    bool isAllJokers() const;
    bool canBreakTwoJoker() const;
    bool canSplit(Card* g);

    // ---- classification (the shared meld rules, bot variant) ----
    void SortCards();
    void CheckMeld();
    bool isMeld() const;
    void CountPoints();
    bool IsPureRun() const;
    bool IsRunWithAce() const;
    bool CanBeRun() const;
    bool IsSet() const;
    bool CanBeSet() const;
    int getJokersCount() const;
    std::vector<eng::Ref<Card>> getJokersCards() const;
    std::vector<eng::Ref<Card>> getNonJokerCards(bool isSameSuit = false) const;
    bool hasThisCard(const CardValue& cv) const;
    static bool hasThisCard(const CardValue& cv, const std::vector<eng::Ref<Card>>& hand);
    bool hasDuplicateCards(const CardValue& cv) const;
    static bool hasDuplicateCards(const CardValue& cv, const std::vector<eng::Ref<Card>>& hand);
    static Card* GetMinCard(const std::vector<eng::Ref<Card>>& hand);
    static Card* GetMaxCard(const std::vector<eng::Ref<Card>>& hand);
    static Card* GetMaxCardLessThan(const std::vector<eng::Ref<Card>>& hand, const CardValue& cv);
    std::vector<CardValueRef> GetSeqFrom(const Card* min, const Card* max,
                                         const std::vector<eng::Ref<Card>>& hand) const;
    int GetCardsCount() const { return static_cast<int>(group.size()); }

    // ---- analysis ----
    void FindMissingCards();
    bool isThisSet();
    static std::vector<CardValueRef> getSetCardsValues(int rank);
    std::vector<CardValueRef> GetPossibleSeqFrom(const Card* min, const Card* max) const;
    void ChoosDiscardCard();
    void CreateSequences();
    void CreatePureSequence();

    // Named operations used by the group sweeps of the hand.
    void callOperation(const std::string& name);

    // The values of the group's cards, in group order.
    std::vector<CardValueRef> values() const;
    // Cards of the group in display order (sibling order under the group).
    std::vector<Card*> displayCards() const;
    // The group found itself empty and left the hand; its object goes at the
    // end of the frame. Such a group takes no more cards.
    bool isRemoved() const { return removed_; }
    // The group has changed since its last FindMissingCards().
    bool needsAnalysis() const { return needsAnalysis_; }

private:
    void analyse();  // FindMissingCards() without its bookkeeping
    void applyDisplayOrder(const std::vector<int>& order);
    // CheckMeld() and CountPoints() on values already taken from the group.
    void classifyValues(const std::vector<CardValueRef>& vals);
    // Moves a card in; with `left`, the group it leaves is only noted there
    // (the caller updates it), otherwise updated at once.
    void moveIn(Card* g, std::vector<eng::Ref<BotCardGroup>>* left = nullptr);
    void takeOut(Card* g);  // from the list, without an update
    bool removed_ = false;
    bool needsAnalysis_ = true;
    eng::Ref<eng::HorizontalLayout> layout_;  // this object's layout, found once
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

// Users of a group copy its owner handle, which needs the seat type complete.
#include "bots/Bot.h"
