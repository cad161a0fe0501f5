/*
 * Answers yes-or-no and lookup questions about a bot's cards without changing a card or a group.
 * Group questions go through groupOf to flags the card's group already holds, so they are as fresh
 * as its last analysis. Hand questions turn a value into the ranks or suits that would complete a
 * run or set, then look for these among the hand's cards.
 */
#include "bots/BotHelper.h"

#include <algorithm>

#include "bots/BotCardGroup.h"
#include "core/Enums.h"
#include "rules/MeldRules.h"
#include "bots/HandCard.h"

bool BotHelper::isPartOfPureMeld(const HandCard* g) {
    BotCardGroup* grp = groupOf(g);
    return grp && grp->meld == Enums::Meld::PrimeRun;
}

bool BotHelper::canMakeSequence(const HandCard* card) {
    BotCardGroup* grp = groupOf(card);
    return grp && grp->canBeSeq;
}

bool BotHelper::canMakeSet(const HandCard* card) {
    BotCardGroup* grp = groupOf(card);
    return grp && grp->canBeSet;
}

bool BotHelper::isRequired(const CardValue& cv, const Groups& groupedCards) {
    for (const BotCardGroup* g : groupedCards)
        if (g && g->isRequired(cv)) return true;
    return false;
}

// A card already in the hand counts itself, so for it a true result means that a twin exists.
bool BotHelper::hasDuplicateCards(const CardValue& cv, const Hand& hand) {
    int n = 0;
    for (const auto& c : hand)
        if (c && c->cardValue && c->cardValue->equals(cv)) ++n;
    return n >= 2;
}

bool BotHelper::hasRequiredMelding(const Groups& groupedCards) {
    meld::MeldTally tally;
    for (const BotCardGroup* g : groupedCards)
        if (g) tally.count(g->meld);
    return tally.required();
}

bool BotHelper::sort(const HandCardRef& a, const HandCardRef& b) {
    const HandCard* ca = a.get();
    const HandCard* cb = b.get();
    // Two lost cards compare false both ways, which keeps this a valid strict ordering for
    // stable_sort.
    if (!ca || !cb) return ca && !cb;  // lost cards sink to the end
    return meld::groupOrderLess(*ca->cardValue, *cb->cardValue);
}

void BotHelper::SortCards(Cards& list) { std::stable_sort(list.begin(), list.end(), &BotHelper::sort); }

HandCard* BotHelper::firstWithValue(int suit, int rank, const Hand& hand) {
    for (const auto& c : hand) {
        HandCard* card = c.get();
        if (card && card->cardValue && card->cardValue->suit == suit && card->cardValue->rank == rank) return card;
    }
    return nullptr;
}

std::vector<std::pair<int, int>> BotHelper::runPartners(int r) {
    switch (r) {
        case 2: return {{14, 3}, {3, 4}};
        case 3: return {{14, 2}, {2, 4}, {4, 5}};
        case 13: return {{14, 12}, {11, 12}};
        case 14: return {{13, 12}, {2, 3}};
        // For a 7 the pairs are 8 and 9, then 6 and 5, then 8 and 6.
        default: return {{r + 1, r + 2}, {r - 1, r - 2}, {r + 1, r - 1}};
    }
}

std::pair<int, int> BotHelper::neighbours(int r) {
    if (r == 14) return {13, 2};
    if (r == 2) return {14, 3};
    return {r - 1, r + 1};
}

bool BotHelper::hasThisCards(const std::vector<CardValueRef>& seq, const Hand& cardsObj) {
    for (const auto& v : seq) {
        HandCard* c = firstWithValue(*v, cardsObj);
        // Cards of a set or of a run that is not pure still count as usable, so a run found here
        // may take them from their group.
        if (!c || isPartOfPureMeld(c)) return false;
    }
    return true;
}

std::vector<CardValueRef> BotHelper::getMakingSeq(const CardValue& cv, const Hand& cardsObj) {
    for (auto [a, b] : runPartners(cv.rank)) {
        std::vector<CardValueRef> pair{makeCard(cv.suit, a), makeCard(cv.suit, b)};
        if (hasThisCards(pair, cardsObj)) return pair;
    }
    return {};
}

bool BotHelper::isMakingSeq(const CardValue& cv, const Hand& cardsObj) { return !getMakingSeq(cv, cardsObj).empty(); }

// True when the value would stand next to a card of its suit, leaving the third place to a joker.
bool BotHelper::isMakingSeqWithJoker(const CardValue& cv, const Hand& cardsObj) {
    if (firstWithValue(cv, cardsObj)) return false;
    const auto [lo, hi] = neighbours(cv.rank);
    for (const auto& c : cardsObj) {
        HandCard* card = c.get();
        if (!card || !card->cardValue) continue;
        const CardValue& v = *card->cardValue;
        // The first neighbour in hand order decides alone: for an 8, a melded 7 ahead of a loose 9
        // gives false.
        if (v.suit == cv.suit && (v.rank == lo || v.rank == hi)) return !isPartOfMeld(card);
    }
    return false;
}

std::vector<CardValueRef> BotHelper::getSetCardsValues(const CardValue& cv) {
    std::vector<CardValueRef> out;
    if (cv.rank == 0 || cv.suit == 0) return out;
    for (int s = 1; s <= 4; ++s)
        if (s != cv.suit) out.push_back(makeCard(s, cv.rank));
    return out;
}

bool BotHelper::isMakingSetWithJoker(const CardValue& cv, const Hand& cardsObj) {
    if (firstWithValue(cv, cardsObj)) return false;
    const auto vals = getSetCardsValues(cv);
    // Anything but three values means that cv has no proper suit or rank, so no set can be asked
    // for.
    if (vals.size() != 3) return false;
    for (const auto& c : cardsObj) {
        HandCard* card = c.get();
        if (!card || !card->cardValue) continue;
        for (const auto& v : vals)
            if (card->cardValue->equals(*v)) return !isPartOfMeld(card);
    }
    return false;
}
