#pragma once
// Static card queries over a bot's group model and hand list.
//
// Values are compared by suit and rank only (the joker flag is ignored). "The
// first card of the hand with a value" is the first card object of the hand
// list (hand order) with that suit and rank; later copies are not looked at.
#include <utility>
#include <vector>

#include "bots/BotCardGroup.h"
#include "bots/HandCard.h"
#include "rules/CardValue.h"

class BotHelper {
public:
    using Cards = std::vector<HandCardRef>;
    using Hand = std::vector<std::shared_ptr<HandCard>>;  // StandardPolicy::cardsObj
    using Groups = std::vector<BotCardGroup*>;

    // The group a card lies in (HandCard::botGroup), or null.
    static BotCardGroup* groupOf(const HandCard* card) { return card ? card->botGroup : nullptr; }

    static bool isJoker(const HandCard* card) { return card && card->cardValue && card->cardValue->isJoker(); }
    static bool isPartOfMeld(const HandCard* g) {
        BotCardGroup* grp = groupOf(g);
        return grp && grp->isMeld();
    }
    static bool isPartOfPureMeld(const HandCard* g);
    static bool canMakeSequence(const HandCard* card);
    static bool canMakeSet(const HandCard* card);
    // Its group is a set or sequence candidate.
    static bool isProtected(const HandCard* card) { return canMakeSequence(card) || canMakeSet(card); }
    static bool isRequired(const CardValue& cv, const Groups& groupedCards);
    static bool hasDuplicateCards(const CardValue& cv, const Hand& hand);
    static bool hasRequiredMelding(const Groups& groupedCards);
    static void SortCards(Cards& list);
    static bool sort(const HandCardRef& a, const HandCardRef& b);

    // First card of the hand with cv's suit and rank, or null.
    static HandCard* firstWithValue(int suit, int rank, const Hand& hand);
    static HandCard* firstWithValue(const CardValue& cv, const Hand& hand) {
        return firstWithValue(cv.suit, cv.rank, hand);
    }

    // Pairs of ranks (of v's suit) that make a run of three with v, in the
    // order they are tried.
    static std::vector<std::pair<int, int>> runPartners(int rank);
    // The two neighbouring ranks of v (Ace: King and 2; 2: Ace and 3).
    static std::pair<int, int> neighbours(int rank);

    static bool hasThisCards(const std::vector<CardValueRef>& seq, const Hand& cardsObj);
    static bool isMakingSeq(const CardValue& cv, const Hand& cardsObj);
    static std::vector<CardValueRef> getMakingSeq(const CardValue& cv, const Hand& cardsObj);
    static bool isMakingSeqWithJoker(const CardValue& cv, const Hand& cardsObj);
    static bool isMakingSetWithJoker(const CardValue& cv, const Hand& cardsObj);
    // cv's rank in the three other suits, suit order 1..4; empty for a rank
    // or suit of 0.
    static std::vector<CardValueRef> getSetCardsValues(const CardValue& cv);
};
