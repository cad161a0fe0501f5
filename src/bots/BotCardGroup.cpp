/*
 * Keeps one group of cards sorted and classified, and works out which values would complete or
 * extend it. Cards come in and go out as pointers, and each such change ends in UpdateGroup(),
 * which sorts the group, classifies it and, once it is empty, retires it from the policy's list.
 * FindMissingCards() builds on that state: it reads the sorted cards and the last meld to fill the
 * missing and discard lists, so an update has to come first. The sequence makers copy the sorted
 * cards, pick out runs and hand them to the policy as new groups. The scratch lists are shared
 * between these methods and carry nothing from one call to the next.
 */
#include "bots/BotCardGroup.h"

#include <algorithm>

#include "bots/StandardPolicy.h"
#include "bots/BotHelper.h"
#include "core/Enums.h"
#include "rules/MeldRules.h"
#include "bots/HandCard.h"
#include "table/CardModel.h"

namespace {

// The joker flag plays no part here, so a card that counts as a joker still matches its own suit
// and rank, and twins from two decks are equal.
bool sameValue(const CardValue& a, const CardValue& b) { return a.suit == b.suit && a.rank == b.rank; }

const CardValue* valueOf(const HandCard* card) { return card && card->cardValue ? card->cardValue.get() : nullptr; }

int countValue(const CardValue& cv, const BotCardGroup::Cards& cards) {
    int n = 0;
    for (const HandCard* c : cards)
        if (const CardValue* v = valueOf(c); v && sameValue(*v, cv)) ++n;
    return n;
}

}  // namespace

// ---------------------------------------------------------------- cards in and out

BotCardGroup::BotCardGroup() {
    constexpr size_t kHand = 16;
    for (Cards* list : {&group, &cardsRequiredWithinHand, &incoming_, &work_, &chains_, &split_, &shown_})
        list->reserve(kHand);
    discardCard.reserve(kHand);
    missingCards.reserve(kHand);
    wanted_.reserve(kHand);
    run_.reserve(kHand);
    chainEnds_.reserve(kHand);
    left_.reserve(kHand);
    classifiedKey_.reserve(kHand);
    classified_.displayOrder.reserve(kHand);
    reCards.reserve(64);
}

void BotCardGroup::note(const std::string& line) const {
    if (bot) bot->log(line);
}

void BotCardGroup::warn(const std::string& line) const {
    if (bot) bot->warn(line);
}

// Without an owner a new value object is made per call. The comparisons here go by suit and rank,
// not by object, so both kinds work alike.
CardValueRef BotCardGroup::valueRef(int suit, int rank) const {
    return bot ? bot->valueRef(suit, rank) : makeCard(suit, rank);
}

// Cards still listed are dropped without touching their botGroup, so they must have been moved
// elsewhere before. The scratch lists need no clearing because each use starts by refilling them.
void BotCardGroup::reset(StandardPolicy* owner) {
    group.clear();
    cardsRequiredWithinHand.clear();
    groupSuit = 0;
    bot = owner;
    points = 0;
    meld = Enums::Meld::None;
    missingCards.clear();
    discardCard.clear();
    requiredJoker = 0;
    reCards.clear();
    canBeSeq = canBeSet = false;
    removed_ = false;
    removedFrame_ = -1;
    needsAnalysis_ = true;
    shown_.clear();
    stripe_ = meld::kDeadWoodStripe;
    classifiedKey_.clear();
    hasClassified_ = false;
}

std::vector<CardValueRef> BotCardGroup::values() const {
    std::vector<CardValueRef> out;
    out.reserve(group.size());
    for (const HandCard* card : group)
        if (card && card->cardValue) out.push_back(card->cardValue);
    return out;
}

// The card must not be in this group yet: there is no check here, and a second entry would make it
// count as a twin. The callers test botGroup first. The card goes to the end, so the group is
// unsorted until UpdateGroup() runs.
void BotCardGroup::moveIn(HandCard* g, std::vector<BotCardGroup*>* left) {
    if (BotCardGroup* from = g->botGroup; from && from != this) {
        if (left) {
            // The group it leaves is updated once, after the whole move.
            from->takeOut(g);
            if (std::find(left->begin(), left->end(), from) == left->end()) left->push_back(from);
        } else {
            from->removeCard(g);
        }
    }
    g->botGroup = this;
    group.push_back(g);
    if (bot) bot->displayChanged();
}

// Until its update runs, the group still shows the card in shown_ and keeps the old meld and
// points, so whoever calls this owes it an UpdateGroup().
void BotCardGroup::takeOut(HandCard* g) {
    auto it = std::find(group.begin(), group.end(), g);
    if (it != group.end()) group.erase(it);
}

void BotCardGroup::addCards(const std::vector<HandCardRef>& cards) {
    if (removed_) {
        warn("Cards offered to a removed bot group stay where they are");
        return;
    }
    incoming_.clear();
    for (const auto& r : cards) incoming_.push_back(r.get());
    addIncoming();
}

void BotCardGroup::addCards(const Cards& cards) {
    if (removed_) {
        // An emptied group is on its way out; cards put here would go with it.
        warn("Cards offered to a removed bot group stay where they are");
        return;
    }
    if (&cards != &incoming_) incoming_.assign(cards.begin(), cards.end());  // the caller's list may change meanwhile
    addIncoming();
}

// With nothing to move, the update at the end still runs, so an empty list offered to an empty
// group retires that group.
void BotCardGroup::addIncoming() {
    // Each group a card leaves is updated (and, emptied, removed) once all
    // cards have moved: the same end state as an update per card.
    left_.clear();
    for (HandCard* card : incoming_) {
        if (!card) continue;
        // This also covers a card listed twice: after its first move its botGroup is this group,
        // so the second entry is skipped.
        if (card->botGroup == this) continue;
        moveIn(card, &left_);
    }
    for (BotCardGroup* from : left_) from->UpdateGroup();
    UpdateGroup();
    // The points are counted last, when the groups left behind and this one are all classified
    // again; earlier, the count would mix old and new groups.
    if (bot) bot->CalculatePoints();
}

void BotCardGroup::addCard(HandCard* g) {
    if (!g) return;
    if (removed_) {
        warn("Cards offered to a removed bot group stay where they are");
        return;
    }
    if (g->botGroup != this) moveIn(g);
    UpdateGroup();
    if (bot) bot->CalculatePoints();
}

// The card's botGroup keeps pointing here. The caller has to set it, as moveIn() does right after
// this call. Taking the last card retires the group.
void BotCardGroup::removeCard(HandCard* g) {
    auto it = std::find(group.begin(), group.end(), g);
    if (it != group.end()) group.erase(it);
    UpdateGroup();
}

// The steps depend on their order: entries without a value go first because the rest dereferences
// values, and the sort comes before the classification, whose result refers to cards by position.
void BotCardGroup::UpdateGroup() {
    needsAnalysis_ = true;
    std::erase_if(group, [](const HandCard* c) { return !c || !c->cardValue; });
    // This reads the order before the sort, where new cards stand last, so the newest card that is
    // no joker sets the suit. A group of jokers alone keeps the suit it had.
    for (auto it = group.rbegin(); it != group.rend(); ++it)
        if (!(*it)->cardValue->isJoker()) {
            groupSuit = (*it)->cardValue->suit;
            break;
        }
    if (!group.empty()) {
        // The sort of the group order; the display follows the
        // classification's order below (it lists every card).
        // A stable insertion sort: a hand is short, and it needs no buffer.
        for (size_t i = 1; i < group.size(); ++i) {
            HandCard* c = group[i];
            size_t j = i;
            for (; j > 0 && meld::groupOrderLess(*c->cardValue, *group[j - 1]->cardValue); --j) group[j] = group[j - 1];
            group[j] = c;
        }
        classifyGroup();
        return;
    }
    // The meld and points stay as they were, so code that may still hold this group has to ask
    // isRemoved() before using them.
    removed_ = true;
    removedFrame_ = bot ? bot->frame() : 0;
    shown_.clear();
    if (StandardPolicy* b = bot) {
        // This shortens the policy's list in the middle of whatever led to the update, so a loop
        // over groupedCards that moves cards must allow for entries vanishing.
        std::erase(b->groupedCards, this);
        b->meldChanged();
        b->displayChanged();
    }
}

// Null and repeated values are refused, since the searches through the list dereference each entry
// and removeMissingCard() erases just one match.
void BotCardGroup::addMissingCard(CardValueRef mcv) {
    if (!mcv) return;
    for (const auto& m : missingCards)
        if (sameValue(*m, *mcv)) return;
    missingCards.push_back(std::move(mcv));
}

void BotCardGroup::removeMissingCard(const CardValue& rcv) {
    auto it = std::find_if(missingCards.begin(), missingCards.end(),
                           [&](const CardValueRef& m) { return sameValue(*m, rcv); });
    if (it != missingCards.end()) missingCards.erase(it);
}

void BotCardGroup::addDiscardard(HandCard* g) { discardCard.emplace_back(g); }

// Handles are compared by the card they point to. A handle whose card has gone reads as null, so
// passing null would take out the first such entry.
void BotCardGroup::removeDiscardCard(HandCard* g) {
    auto it = std::find_if(discardCard.begin(), discardCard.end(),
                           [&](const HandCardRef& c) { return c.get() == g; });
    if (it != discardCard.end()) discardCard.erase(it);
}

void BotCardGroup::addCardWithIn(HandCard* g) { cardsRequiredWithinHand.push_back(g); }

// The claimed cards are moved before the analysis so that it sees them. The claims are cleared
// even when a removed group could not take them, so they never carry over to a later pass.
void BotCardGroup::AddCardsInGroup() {
    if (!cardsRequiredWithinHand.empty() && !removed_) addCards(cardsRequiredWithinHand);
    clearCardsWithInHand();
    FindMissingCards();
}

bool BotCardGroup::isRequired(const CardValue& cv) const {
    for (const auto& m : missingCards)
        if (sameValue(*m, cv)) return true;
    return false;
}

bool BotCardGroup::isRequired(const HandCard* card) const {
    return card && card->cardValue && isRequired(*card->cardValue);
}

// An empty group answers true, which keeps isThisSet() from reading a first card that is not
// there.
bool BotCardGroup::isAllJokers() const {
    for (const HandCard* c : group)
        if (const CardValue* v = valueOf(c); v && !v->isJoker()) return false;
    return true;
}

// True when at most one card is no joker: two jokers and a 7 give 2 >= 2, while one joker and two
// naturals give 1 >= 2 and fail. A single card passes too, with 0 >= 0.
bool BotCardGroup::canBreakTwoJoker() const { return getJokersCount() >= GetCardsCount() - 1; }

// Tells whether the group can spare this card. Apart from the joker case it needs at least four
// cards and a pure run left over: from 4 5 6 7 of one suit the 7 can go, but not the 5.
bool BotCardGroup::canSplit(HandCard* g) {
    if (canBreakTwoJoker()) return true;
    if (GetCardsCount() <= 3 || !g || !g->cardValue || g->cardValue->rank == 0) return false;
    auto it = std::find(group.begin(), group.end(), g);
    if (it == group.end()) return false;
    // The card is taken out by hand and not with removeCard(), whose update would classify the
    // shortened group and report a change to the policy for a mere question.
    group.erase(it);
    const auto rest = values();
    const bool pure = meld::IsPureRun(rest) || meld::IsRunWithAce(rest);
    group.push_back(g);  // back at the end; the next update sorts it again
    return pure;
}

// ---------------------------------------------------------------- classification

void BotCardGroup::classifyGroup() {
    // Compares the cards with the stored key directly, so an unchanged group is settled without
    // building a list of values.
    bool same = hasClassified_ && classifiedKey_.size() == group.size();
    for (size_t i = 0; same && i < group.size(); ++i) {
        const CardValue& v = *group[i]->cardValue;
        same = classifiedKey_[i] == ClassKey{v.suit, v.rank, v.isJoker()};
    }
    if (same) {
        applyClassification();
        return;
    }
    wanted_.clear();
    for (const HandCard* c : group) wanted_.push_back(c->cardValue);
    classifyValues(wanted_);
    wanted_.clear();
}

void BotCardGroup::classifyValues(const std::vector<CardValueRef>& vals) {
    bool same = hasClassified_ && classifiedKey_.size() == vals.size();
    for (size_t i = 0; same && i < vals.size(); ++i)
        same = classifiedKey_[i] == ClassKey{vals[i]->suit, vals[i]->rank, vals[i]->isJoker()};
    if (!same) {
        meld::classify(vals, meld::Variant::Bot, classified_);
        classifiedKey_.clear();
        for (const auto& v : vals) classifiedKey_.push_back({v->suit, v->rank, v->isJoker()});
        hasClassified_ = true;
    }
    applyClassification();
}

// Runs even when the stored answer is reused, because other cards of equal value may have come in
// and shown_ has to point to the cards held now.
void BotCardGroup::applyClassification() {
    const meld::Classification& c = classified_;
    if (c.meld != meld)
        if (StandardPolicy* b = bot) b->meldChanged();
    meld = c.meld;
    points = c.points;
    stripe_ = c.stripe;
    shown_.clear();
    // The indexes count places in the list that was classified. They fit the group only while each
    // of its cards has a value, which UpdateGroup() ensures.
    for (int idx : c.displayOrder)
        if (idx >= 0 && idx < static_cast<int>(group.size())) shown_.push_back(group[static_cast<size_t>(idx)]);
    if (StandardPolicy* b = bot) b->displayChanged();
}

void BotCardGroup::CheckMeld() {
    const int kept = points;
    classifyValues(values());
    points = kept;  // CountPoints() is the one that sets them
}

void BotCardGroup::CountPoints() { points = meld::CountPoints(values()); }
bool BotCardGroup::IsPureRun() const { return meld::IsPureRun(values()); }
bool BotCardGroup::IsRunWithAce() const { return meld::IsRunWithAce(values()); }
bool BotCardGroup::CanBeRun() const { return meld::CanBeRun(values(), meld::Variant::Bot); }
bool BotCardGroup::IsSet() const { return meld::IsSet(values()); }
bool BotCardGroup::CanBeSet() const { return meld::canBeSet(values()); }
int BotCardGroup::getJokersCount() const { return meld::getJokersCount(values()); }

BotCardGroup::Cards BotCardGroup::getJokersCards() const {
    Cards out;
    for (HandCard* c : group)
        if (const CardValue* v = valueOf(c); v && v->isJoker()) out.push_back(c);
    return out;
}

BotCardGroup::Cards BotCardGroup::getNonJokerCards(bool) const {
    Cards out;
    out.reserve(group.size());
    for (HandCard* c : group)
        if (const CardValue* v = valueOf(c); v && !v->isJoker()) out.push_back(c);
    return out;
}

bool BotCardGroup::hasThisCard(const CardValue& cv) const { return countValue(cv, group) >= 1; }
bool BotCardGroup::hasDuplicateCards(const CardValue& cv) const { return countValue(cv, group) >= 2; }

namespace {
const CardValue* cardValueOf(HandCard* c) { return c ? c->cardValue.get() : nullptr; }
}  // namespace

HandCard* BotCardGroup::GetMinCard(const Cards& hand) { return meld::lowestCard(hand, cardValueOf); }
HandCard* BotCardGroup::GetMaxCard(const Cards& hand) { return meld::highestCard(hand, cardValueOf); }
HandCard* BotCardGroup::GetMaxCardLessThan(const Cards& hand, const CardValue& cv) {
    return meld::highestCardExcept(hand, cv, cardValueOf);
}

std::vector<CardValueRef> BotCardGroup::GetPossibleSeqFrom(const HandCard* min, const HandCard* max) const {
    if (!min || !max) return {};
    return meld::GetPossibleSeqFrom(min->cardValue, max->cardValue, values());
}

std::vector<CardValueRef> BotCardGroup::getSetCardsValues(int rank) { return meld::getSetCardsValues(rank); }

// ---------------------------------------------------------------- analysis

void BotCardGroup::ChoosDiscardCard() {
    // A finished meld or a group of jokers offers nothing and keeps its missing list. Any other
    // group gives up its wishes and offers all its cards.
    if (isMeld() || isAllJokers()) {
        clearDiscardCards();
        return;
    }
    clearMissingCards();
    clearDiscardCards();
    for (HandCard* c : group)
        if (c) discardCard.emplace_back(c);
}

// Tests for cards of one rank and, if they pass, fills the missing list with the absent suits. It
// can also change the group by giving away jokers, so callers must not rely on an earlier copy of
// the cards.
bool BotCardGroup::isThisSet() {
    StandardPolicy* b = bot;
    if (!b || !b->hasRequiredMelding() || isAllJokers() || GetCardsCount() < 2) return false;

    CardValueRef ref = group.front()->cardValue;
    bool alike = true;
    for (size_t i = 1; i < group.size(); ++i) {
        const CardValueRef& v = group[i]->cardValue;
        // The count rules out twins: with two 7s of the same suit it is 2, the test fails, and the
        // second 7 ends the search for a set.
        if (v->rank == ref->rank && countValue(*ref, group) <= 1) {
            ref = v;
        } else if (!v->isJoker()) {
            alike = false;
        } else if (i + 1 < group.size()) {
            ref = v;  // a joker before the last card
        }
    }
    if (!alike) return false;

    const auto jokers = getJokersCards();
    const int naturals = GetCardsCount() - static_cast<int>(jokers.size());
    // Three naturals already make the set, so its jokers are freed: 7 7 7 and a joker give 4 - 1 =
    // 3, and the joker goes to createGroup(). The list is a copy, as the group may shrink during
    // that call.
    if (naturals >= 3 && !jokers.empty()) {
        note("You can Remove Joker from this set");
        b->createGroup(jokers);
    }

    clearDiscardCards();
    clearMissingCards();
    // A group with the 7 in suits 1 and 3 lists the 7 in suits 2 and 4 as missing.
    for (int suit = 1; suit <= 4; ++suit)  // getSetCardsValues(rank), one value at a time
        if (const CardValue v(suit, ref->rank); !hasThisCard(v)) addMissingCard(valueRef(suit, ref->rank));
    canBeSet = true;
    if (GetCardsCount() == 2) requiredJoker = 1;
    return true;
}

void BotCardGroup::FindMissingCards() {
    analyse();
    // Cleared after the analysis, not before, because an update of this group set off inside it
    // would raise the flag again.
    needsAnalysis_ = false;
}

void BotCardGroup::analyse() {
    canBeSeq = false;
    canBeSet = false;
    // The set test goes first, and a group that passes it gets no run analysis.
    if (isThisSet()) return;

    // The lowest and highest of the cards that are no jokers (both keep to
    // the suit of the first).
    HandCard* min = nullptr;
    HandCard* max = nullptr;
    for (HandCard* card : group) {
        const CardValue* v = valueOf(card);
        if (!v || v->isJoker()) continue;
        if (!min || min->cardValue->IsGreterThan(*v) == 1) min = card;
        if (!max || v->IsGreterThan(*max->cardValue) == 1) max = card;
    }
    // A run needs two different natural values to span. With none, one, or only twins, the cards
    // are offered for discarding instead.
    if (!min || !max || sameValue(*min->cardValue, *max->cardValue)) {
        ChoosDiscardCard();
        return;
    }
    // GetPossibleSeqFrom(min, max) as suits and ranks: a value object is made
    // only for the entries that go on the missing list.
    int n = 0;
    for (const HandCard* c : group)
        if (valueOf(c)) ++n;
    const CardValue& lo = *min->cardValue;
    const CardValue& hi = *max->cardValue;
    const HandCard* decider = nullptr;
    // An Ace ranks 14 but can also stand below the 2. The highest other card helps to decide: it
    // is the 3 in A 2 3 and the King in Q K A.
    if (hi.rank == 14) {
        // GetMaxCardLessThan over the cards that are no jokers.
        Cards& H = work_;
        H.clear();
        for (HandCard* card : group)
            if (const CardValue* v = valueOf(card); v && !v->isJoker()) H.push_back(card);
        decider = GetMaxCardLessThan(H, hi);
    }
    const CardValue* deciderValue = decider ? decider->cardValue.get() : nullptr;
    std::vector<meld::RunEntry>& P = run_;
    meld::targetRunEntries(lo, hi, n, deciderValue, P);
    if (P.empty()) {
        ChoosDiscardCard();
        return;
    }

    reCards.clear();
    std::vector<CardValueRef>& M = wanted_;
    M.clear();
    bool complete = true, twins = false;
    // If the target run is 5 6 7 8 and the group holds 5 6 8, M ends up with just the 7: one card
    // short. A value held twice spoils completeness as well, since the twin has no place in the
    // run.
    for (const auto& [suit, rank] : P) {
        const int held = countValue(CardValue(suit, rank), group);
        if (held == 0) {
            M.push_back(valueRef(suit, rank));
            complete = false;
        }
        if (held >= 2) {
            twins = true;
            complete = false;
        }
    }

    // The ends of the run: below its lowest card and above its highest. An
    // Ace-low run has nothing below its Ace and ends above its highest card
    // under the Ace.
    const bool aceLow = meld::runShape(lo, hi, n, deciderValue) == meld::RunShape::AceLow;
    // A bottom of 0 means there is no lower end. The Ace-low case needs a decider value, as its
    // rank becomes the top: A 2 3 gives 0 and 3, so only the 4 is wanted.
    const int bottom = aceLow ? 0 : lo.rank;
    const int top = aceLow ? deciderValue->rank : hi.rank;
    auto pushEnds = [&] {
        // 5 6 7 asks for 4 and 8. Below a 2 comes the Ace, written as 14, so 2 3 4 asks for 14 and
        // 5. Nothing goes above an Ace, so Q K A asks for the Jack alone.
        if (bottom) M.push_back(valueRef(lo.suit, bottom == 2 ? 14 : bottom - 1));
        if (top != 14) M.push_back(valueRef(hi.suit, top + 1));
    };
    if (complete) {
        pushEnds();
        if (meld == Enums::Meld::SecondRun) {
            if ((bot && bot->logWanted()))
                note(std::string("<color=red>This can be Expand More Meld: </color>") + meldName(meld));
            // One step further on each side, within ranks 2 to 14: 5 6 7 also asks for 3 and 9. A
            // bottom of 3 would give 1 and a top of 13 would give 15, neither of which is a rank.
            if (bottom > 3) M.push_back(valueRef(lo.suit, bottom - 2));
            if (top <= 12) M.push_back(valueRef(hi.suit, top + 2));
        }
        requiredJoker = 1;
        canBeSeq = true;
    } else if (meld == Enums::Meld::SecondRun) {
        note("This can be Expand More");
        // M already holds the values absent from the run, and the ends join them, so both count as
        // wanted.
        pushEnds();
        requiredJoker = 1;
        canBeSeq = true;
    } else if (twins || M.size() != 1) {
        // Emptied so that the block below does not refill the missing list that ChoosDiscardCard()
        // may just have cleared.
        M.clear();
        ChoosDiscardCard();
        requiredJoker = -1;
    } else {
        requiredJoker = 1;
        canBeSeq = true;
    }

    if (!M.empty()) {
        clearMissingCards();
        for (const auto& e : M) {
            if (hasThisCard(*e)) continue;  // an end the group already holds (the 2 to Ace)
            addMissingCard(e);
            reCards += CardModel::getRank(e->rank);
            reCards += ", ";
        }
    }
    // Empties the shared scratch list so that it keeps no value handles between analyses; its
    // capacity stays.
    M.clear();
}

// Splits the sorted group into chains of one suit whose neighbours are one or two ranks apart, and
// makes each chain of two or more cards a group. Cards in no chain stay here.
void BotCardGroup::CreateSequences() {
    if (group.empty()) {
        UpdateGroup();
        return;
    }
    if (meld == Enums::Meld::PrimeRun || meld == Enums::Meld::SecondRun) return;

    // The runs found, one after another in chains_ (each ending where
    // chainEnds_ says), made into groups once the walk is over.
    Cards& cards = work_;
    // The walk uses a copy because createGroup() takes cards out of the group itself.
    cards.assign(group.begin(), group.end());
    chains_.clear();
    chainEnds_.clear();
    size_t chainStart = 0;  // the chain being built: chains_[chainStart..]
    auto chainSize = [&] { return chains_.size() - chainStart; };
    auto finish = [&] {
        // Ends are stored as positions, not iterators, because chains_ keeps growing and may move
        // its storage.
        chainEnds_.push_back(static_cast<int>(chains_.size()));
        chainStart = chains_.size();
    };
    auto drop = [&] { chains_.resize(chainStart); };
    const bool meldGroup = isMeld();
    for (size_t i = 0; i + 1 < cards.size(); ++i) {
        const CardValue& a = *cards[i]->cardValue;
        const CardValue& b = *cards[i + 1]->cardValue;
        const int step = b.rank - a.rank;
        const bool links = a.suit == b.suit && (step == 1 || step == 2);
        if (!links) {
            // Card i still belongs to the chain before the break: in 3 4 5 9 the 5 joins 3 4 and
            // the chain is closed. A chain of one card is dropped.
            chains_.push_back(cards[i]);
            if (chainSize() >= 2)
                finish();
            else
                drop();
            continue;
        }
        chains_.push_back(cards[i]);
        if (i + 2 == cards.size()) {
            // The last pair has no later step to add its second card, so both go in here. In 3 5 6
            // this closes the chain 3 5 6.
            chains_.push_back(cards[i + 1]);
            finish();
        } else if (step == 2 && chainSize() >= 2 && !meldGroup) {
            // A gap ends a chain that already has two cards, so 3 4 6 7 becomes 3 4 and 6 7. A gap
            // after the first card is accepted, and a group that is a meld is not cut at gaps.
            finish();
        }
    }
    if (StandardPolicy* b = bot) {
        int from = 0;
        for (int end : chainEnds_) {
            split_.assign(chains_.begin() + from, chains_.begin() + end);
            b->createGroup(split_);
            from = end;
        }
    }
    // Sorts and classifies what is left, or retires the group if the chains took all its cards.
    UpdateGroup();
}

// Takes a gapless run of one suit, but only one that reaches the last card of the sorted group: 3
// 5 6 7 gives up 5 6 7 and keeps the 3.
void BotCardGroup::CreatePureSequence() {
    if (group.empty()) {
        UpdateGroup();
        return;
    }
    Cards& cards = work_;
    cards.assign(group.begin(), group.end());
    Cards& stretch = chains_;
    stretch.clear();
    size_t retainedFrom = 0, retainedTo = 0;  // stretch[from, to) when a run reached the end
    for (size_t i = 0; i + 1 < cards.size(); ++i) {
        const CardValue& a = *cards[i]->cardValue;
        const CardValue& b = *cards[i + 1]->cardValue;
        if (a.suit == b.suit && b.rank - a.rank == 1) {
            stretch.push_back(cards[i]);
            if (i + 2 == cards.size()) {
                stretch.push_back(cards[i + 1]);
                retainedFrom = 0;
                retainedTo = stretch.size();
            }
        } else {
            // Any break discards the cards gathered so far, so the stretch starts at the first
            // card after the last break.
            stretch.clear();
        }
    }
    // At least three cards are needed; a pair at the end stays in the group.
    if (retainedTo - retainedFrom > 2) {
        if (StandardPolicy* b = bot) {
            split_.assign(stretch.begin() + static_cast<long>(retainedFrom),
                          stretch.begin() + static_cast<long>(retainedTo));
            b->createGroup(split_);
            note("Creating Pure Seq");
        }
    }
    UpdateGroup();
}
