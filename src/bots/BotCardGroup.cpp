#include "bots/BotCardGroup.h"

#include <algorithm>

#include "bots/Bot.h"
#include "bots/BotHelper.h"
#include "engine/Log.h"
#include "human/MeldRules.h"
#include "table/CardModel.h"

namespace {

bool sameValue(const CardValue& a, const CardValue& b) { return a.suit == b.suit && a.rank == b.rank; }

const CardValue* valueOf(const eng::Ref<Card>& c) {
    const Card* card = c.get();
    return card && card->cardValue ? card->cardValue.get() : nullptr;
}

int countValue(const CardValue& cv, const std::vector<eng::Ref<Card>>& cards) {
    int n = 0;
    for (const auto& c : cards)
        if (const CardValue* v = valueOf(c); v && sameValue(*v, cv)) ++n;
    return n;
}

eng::Color toColor(const meld::Stripe& s) { return {s.r, s.g, s.b, s.a}; }

}  // namespace

// ---------------------------------------------------------------- cards in and out

std::vector<CardValueRef> BotCardGroup::values() const {
    std::vector<CardValueRef> out;
    out.reserve(group.size());
    for (const auto& c : group)
        if (const Card* card = c.get(); card && card->cardValue) out.push_back(card->cardValue);
    return out;
}

std::vector<Card*> BotCardGroup::displayCards() const {
    std::vector<Card*> out;
    for (const auto& ch : go().children())
        if (ch && !ch->destroyed())
            if (auto* card = ch->getComponent<Card>()) out.push_back(card);
    return out;
}

void BotCardGroup::moveIn(Card* g, std::vector<eng::Ref<BotCardGroup>>* left) {
    if (BotCardGroup* from = BotHelper::groupOf(g); from && from != this) {
        if (left) {
            // The group it leaves is updated once, after the whole move.
            from->takeOut(g);
            if (std::none_of(left->begin(), left->end(), [from](const auto& r) { return r.get() == from; }))
                left->emplace_back(from);
        } else {
            from->removeCard(g);
        }
    }
    g->go().setParent(&go(), false);
    g->saveGroupParent(&go());
    group.push_back(eng::Ref<Card>(g));
}

void BotCardGroup::takeOut(Card* g) {
    auto it = std::find_if(group.begin(), group.end(), [&](const eng::Ref<Card>& c) { return c.get() == g; });
    if (it != group.end()) group.erase(it);
}

void BotCardGroup::addCards(const std::vector<eng::Ref<Card>>& cards) {
    if (removed_) {
        // An emptied group is on its way out; cards put here would go with it.
        eng::Log::warning("Cards offered to a removed bot group stay where they are");
        return;
    }
    const std::vector<eng::Ref<Card>> list = cards;  // the caller's list may change meanwhile
    // Each group a card leaves is updated (and, emptied, removed) once all
    // cards have moved: the same end state as an update per card.
    std::vector<eng::Ref<BotCardGroup>> left;
    for (const auto& r : list) {
        Card* card = r.get();
        if (!card) continue;
        if (BotHelper::groupOf(card) == this) continue;
        moveIn(card, &left);
    }
    for (const auto& g : left)
        if (BotCardGroup* from = g.get()) from->UpdateGroup();
    UpdateGroup();
    if (Bot* b = bot.get()) b->CalculatePoints();
}

void BotCardGroup::addCard(Card* g) {
    if (!g) return;
    if (removed_) {
        eng::Log::warning("Cards offered to a removed bot group stay where they are");
        return;
    }
    if (BotHelper::groupOf(g) != this) moveIn(g);
    UpdateGroup();
    if (Bot* b = bot.get()) b->CalculatePoints();
}

void BotCardGroup::removeCard(Card* g) {
    auto it = std::find_if(group.begin(), group.end(), [&](const eng::Ref<Card>& c) { return c.get() == g; });
    if (it != group.end()) group.erase(it);
    UpdateGroup();
}

void BotCardGroup::UpdateGroup() {
    needsAnalysis_ = true;
    // One pass over the handles: cards destroyed elsewhere leave the list.
    std::vector<std::pair<Card*, eng::Ref<Card>>> live;
    live.reserve(group.size());
    for (auto& r : group)
        if (Card* c = r.get(); c && c->cardValue) live.emplace_back(c, std::move(r));
    for (auto it = live.rbegin(); it != live.rend(); ++it)
        if (!it->first->cardValue->isJoker()) {
            groupSuit = it->first->cardValue->suit;
            break;
        }
    if (!live.empty()) {
        // The sort of SortCards(); the display positions are set once, by the
        // classification's order below (it lists every card).
        std::stable_sort(live.begin(), live.end(), [](const auto& a, const auto& b) {
            return meld::groupOrderLess(*a.first->cardValue, *b.first->cardValue);
        });
        group.clear();
        std::vector<CardValueRef> vals;
        vals.reserve(live.size());
        for (auto& [c, r] : live) {
            vals.push_back(c->cardValue);
            group.push_back(std::move(r));
        }
        classifyValues(vals);
        if (!layout_) layout_ = go().getComponent<eng::HorizontalLayout>();
        if (eng::HorizontalLayout* l = layout_.get()) l->rebuild();
        if (eng::Image* s = stripe.get()) s->go().size.x = std::max(go().size.x, 40.f);
        return;
    }
    group.clear();
    removed_ = true;
    if (Bot* b = bot.get()) {
        std::erase_if(b->groupedCards, [this](const eng::Ref<BotCardGroup>& g) { return !g || g.get() == this; });
        b->meldChanged();
    }
    eng::GameObject::destroy(&go());
}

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

void BotCardGroup::addDiscardard(Card* g) { discardCard.push_back(eng::Ref<Card>(g)); }

void BotCardGroup::removeDiscardCard(Card* g) {
    auto it = std::find_if(discardCard.begin(), discardCard.end(),
                           [&](const eng::Ref<Card>& c) { return c.get() == g; });
    if (it != discardCard.end()) discardCard.erase(it);
}

void BotCardGroup::addCardWithIn(Card* g) { cardsRequiredWithinHand.push_back(eng::Ref<Card>(g)); }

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

bool BotCardGroup::isRequired(const Card* card) const {
    return card && card->cardValue && isRequired(*card->cardValue);
}

bool BotCardGroup::isAllJokers() const {
    for (const auto& c : group)
        if (const CardValue* v = valueOf(c); v && !v->isJoker()) return false;
    return true;
}

bool BotCardGroup::canBreakTwoJoker() const { return getJokersCount() >= GetCardsCount() - 1; }

bool BotCardGroup::canSplit(Card* g) {
    if (canBreakTwoJoker()) return true;
    if (GetCardsCount() <= 3 || !g || !g->cardValue || g->cardValue->rank == 0) return false;
    auto it = std::find_if(group.begin(), group.end(), [&](const eng::Ref<Card>& c) { return c.get() == g; });
    if (it == group.end()) return false;
    group.erase(it);
    const auto rest = values();
    const bool pure = meld::IsPureRun(rest) || meld::IsRunWithAce(rest);
    group.push_back(eng::Ref<Card>(g));  // back at the end; the next update sorts it again
    return pure;
}

// ---------------------------------------------------------------- classification

void BotCardGroup::SortCards() {
    BotHelper::SortCards(group);
    for (const auto& c : group)
        if (Card* card = c.get(); card && card->go().parent() == &go()) card->go().setAsLastSibling();
}

void BotCardGroup::applyDisplayOrder(const std::vector<int>& order) {
    // The cards' objects in the wanted order; nothing moves when the
    // children already stand so.
    std::vector<eng::GameObject*> want;
    want.reserve(order.size());
    for (int idx : order) {
        if (idx < 0 || idx >= static_cast<int>(group.size())) continue;
        if (Card* card = group[static_cast<size_t>(idx)].get(); card && card->go().parent() == &go())
            want.push_back(card->gameObject());
    }
    size_t k = 0;
    bool inOrder = true;
    for (const auto& ch : go().children()) {
        if (k < want.size() && ch.get() == want[k]) {
            ++k;
        } else if (ch->getComponent<Card>()) {
            inOrder = false;
            break;
        }
    }
    if (inOrder && k == want.size()) return;
    for (eng::GameObject* g : want) g->setAsLastSibling();
}

void BotCardGroup::classifyValues(const std::vector<CardValueRef>& vals) {
    bool same = hasClassified_ && classifiedKey_.size() == vals.size();
    for (size_t i = 0; same && i < vals.size(); ++i)
        same = classifiedKey_[i] == ClassKey{vals[i]->suit, vals[i]->rank, vals[i]->isJoker()};
    if (!same) {
        classified_ = meld::classify(vals, meld::Variant::Bot);
        classifiedKey_.clear();
        for (const auto& v : vals) classifiedKey_.push_back({v->suit, v->rank, v->isJoker()});
        hasClassified_ = true;
    }
    const meld::Classification& c = classified_;
    if (c.meld != meld)
        if (Bot* b = bot.get()) b->meldChanged();
    meld = c.meld;
    points = c.points;
    if (eng::Image* s = stripe.get()) s->color = toColor(c.stripe);
    applyDisplayOrder(c.displayOrder);
}

void BotCardGroup::CheckMeld() {
    const int kept = points;
    classifyValues(values());
    points = kept;  // CountPoints() is the one that sets them
}

bool BotCardGroup::isMeld() const { return meld::isMeld(meld); }
void BotCardGroup::CountPoints() { points = meld::CountPoints(values()); }
bool BotCardGroup::IsPureRun() const { return meld::IsPureRun(values()); }
bool BotCardGroup::IsRunWithAce() const { return meld::IsRunWithAce(values()); }
bool BotCardGroup::CanBeRun() const { return meld::CanBeRun(values(), meld::Variant::Bot); }
bool BotCardGroup::IsSet() const { return meld::IsSet(values()); }
bool BotCardGroup::CanBeSet() const { return meld::canBeSet(values()); }
int BotCardGroup::getJokersCount() const { return meld::getJokersCount(values()); }

std::vector<eng::Ref<Card>> BotCardGroup::getJokersCards() const {
    std::vector<eng::Ref<Card>> out;
    for (const auto& c : group)
        if (const CardValue* v = valueOf(c); v && v->isJoker()) out.push_back(c);
    return out;
}

std::vector<eng::Ref<Card>> BotCardGroup::getNonJokerCards(bool) const {
    std::vector<eng::Ref<Card>> out;
    out.reserve(group.size());
    for (const auto& c : group)
        if (const CardValue* v = valueOf(c); v && !v->isJoker()) out.push_back(c);
    return out;
}

bool BotCardGroup::hasThisCard(const CardValue& cv) const { return countValue(cv, group) >= 1; }
bool BotCardGroup::hasThisCard(const CardValue& cv, const std::vector<eng::Ref<Card>>& hand) {
    return countValue(cv, hand) >= 1;
}
bool BotCardGroup::hasDuplicateCards(const CardValue& cv) const { return countValue(cv, group) >= 2; }
bool BotCardGroup::hasDuplicateCards(const CardValue& cv, const std::vector<eng::Ref<Card>>& hand) {
    return countValue(cv, hand) >= 2;
}

Card* BotCardGroup::GetMinCard(const std::vector<eng::Ref<Card>>& hand) {
    Card* choice = nullptr;
    for (const auto& c : hand) {
        Card* card = c.get();
        if (!card || !card->cardValue) continue;
        if (!choice || choice->cardValue->IsGreterThan(*card->cardValue) == 1) choice = card;
    }
    return choice;
}

Card* BotCardGroup::GetMaxCard(const std::vector<eng::Ref<Card>>& hand) {
    Card* choice = nullptr;
    for (const auto& c : hand) {
        Card* card = c.get();
        if (!card || !card->cardValue) continue;
        if (!choice || card->cardValue->IsGreterThan(*choice->cardValue) == 1) choice = card;
    }
    return choice;
}

Card* BotCardGroup::GetMaxCardLessThan(const std::vector<eng::Ref<Card>>& hand, const CardValue& cv) {
    Card* choice = nullptr;
    for (const auto& c : hand) {
        Card* card = c.get();
        if (!card || !card->cardValue) continue;
        if (!choice) {
            choice = card;
            continue;
        }
        if (sameValue(*card->cardValue, cv)) continue;
        if (card->cardValue->IsGreterThan(*choice->cardValue) == 1) choice = card;
    }
    return choice;
}

std::vector<CardValueRef> BotCardGroup::GetSeqFrom(const Card* min, const Card* max,
                                                   const std::vector<eng::Ref<Card>>& hand) const {
    if (!min || !max) return {};
    std::vector<CardValueRef> hv;
    for (const auto& c : hand)
        if (valueOf(c)) hv.push_back(c->cardValue);
    return meld::GetSeqFrom(min->cardValue, max->cardValue, hv, GetCardsCount());
}

std::vector<CardValueRef> BotCardGroup::GetPossibleSeqFrom(const Card* min, const Card* max) const {
    if (!min || !max) return {};
    return meld::GetPossibleSeqFrom(min->cardValue, max->cardValue, values());
}

std::vector<CardValueRef> BotCardGroup::getSetCardsValues(int rank) { return meld::getSetCardsValues(rank); }

// ---------------------------------------------------------------- analysis

void BotCardGroup::ChoosDiscardCard() {
    if (isMeld() || isAllJokers()) {
        clearDiscardCards();
        return;
    }
    clearMissingCards();
    clearDiscardCards();
    for (const auto& c : group)
        if (c) discardCard.push_back(c);
}

bool BotCardGroup::isThisSet() {
    Bot* b = bot.get();
    if (!b || !b->hasRequiredMelding() || isAllJokers() || GetCardsCount() < 2) return false;

    CardValueRef ref = group.front()->cardValue;
    bool alike = true;
    for (size_t i = 1; i < group.size(); ++i) {
        const CardValueRef& v = group[i]->cardValue;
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
    if (naturals >= 3 && !jokers.empty()) {
        eng::Log::info("You can Remove Joker from this set");
        b->createGroup(jokers);
    }

    clearDiscardCards();
    clearMissingCards();
    for (const auto& v : getSetCardsValues(ref->rank))
        if (!hasThisCard(*v)) addMissingCard(v);
    canBeSet = true;
    if (GetCardsCount() == 2) requiredJoker = 1;
    return true;
}

void BotCardGroup::FindMissingCards() {
    analyse();
    needsAnalysis_ = false;
}

void BotCardGroup::analyse() {
    canBeSeq = false;
    canBeSet = false;
    if (isThisSet()) return;

    const auto H = getNonJokerCards(false);
    // Both keep to the suit of the list's first card.
    Card* min = GetMinCard(H);
    Card* max = GetMaxCard(H);
    if (!min || !max || sameValue(*min->cardValue, *max->cardValue)) {
        ChoosDiscardCard();
        return;
    }
    // GetPossibleSeqFrom(min, max) as suits and ranks: a value object is made
    // only for the entries that go on the missing list.
    int n = 0;
    for (const auto& c : group)
        if (valueOf(c)) ++n;
    const CardValue& lo = *min->cardValue;
    const CardValue& hi = *max->cardValue;
    const Card* decider = hi.rank == 14 ? GetMaxCardLessThan(H, hi) : nullptr;
    const CardValue* deciderValue = decider ? decider->cardValue.get() : nullptr;
    std::vector<meld::RunEntry> P;
    P.reserve(16);
    meld::targetRunEntries(lo, hi, n, deciderValue, P);
    if (P.empty()) {
        ChoosDiscardCard();
        return;
    }

    reCards.clear();
    std::vector<CardValueRef> M;
    bool complete = true, twins = false;
    for (const auto& [suit, rank] : P) {
        const int held = countValue(CardValue(suit, rank), group);
        if (held == 0) {
            M.push_back(makeCard(suit, rank));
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
    const int bottom = aceLow ? 0 : lo.rank;
    const int top = aceLow ? deciderValue->rank : hi.rank;
    auto pushEnds = [&] {
        if (bottom) M.push_back(makeCard(lo.suit, bottom == 2 ? 14 : bottom - 1));
        if (top != 14) M.push_back(makeCard(hi.suit, top + 1));
    };
    if (complete) {
        pushEnds();
        if (meld == Enums::Meld::SecondRun) {
            eng::Log::info(std::string("<color=red>This can be Expand More Meld: </color>") + meldName(meld));
            if (bottom > 3) M.push_back(makeCard(lo.suit, bottom - 2));
            if (top <= 12) M.push_back(makeCard(hi.suit, top + 2));
        }
        requiredJoker = 1;
        canBeSeq = true;
    } else if (meld == Enums::Meld::SecondRun) {
        eng::Log::info("This can be Expand More");
        pushEnds();
        requiredJoker = 1;
        canBeSeq = true;
    } else if (twins || M.size() != 1) {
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
            reCards += CardModel::getRank(e->rank) + ", ";
        }
    }
}

void BotCardGroup::CreateSequences() {
    if (group.empty()) {
        UpdateGroup();
        return;
    }
    if (meld == Enums::Meld::PrimeRun || meld == Enums::Meld::SecondRun) return;

    const auto cards = group;
    std::vector<std::vector<eng::Ref<Card>>> finished;
    std::vector<eng::Ref<Card>> chain;
    const bool meldGroup = isMeld();
    for (size_t i = 0; i + 1 < cards.size(); ++i) {
        const CardValue& a = *cards[i]->cardValue;
        const CardValue& b = *cards[i + 1]->cardValue;
        const int step = b.rank - a.rank;
        const bool links = a.suit == b.suit && (step == 1 || step == 2);
        if (!links) {
            chain.push_back(cards[i]);
            if (chain.size() >= 2) finished.push_back(chain);
            chain.clear();
            continue;
        }
        chain.push_back(cards[i]);
        if (i + 2 == cards.size()) {
            chain.push_back(cards[i + 1]);
            finished.push_back(chain);
            chain.clear();
        } else if (step == 2 && chain.size() >= 2 && !meldGroup) {
            finished.push_back(chain);
            chain.clear();
        }
    }
    if (Bot* b = bot.get())
        for (const auto& f : finished) b->createGroup(f);
    UpdateGroup();
}

void BotCardGroup::CreatePureSequence() {
    if (group.empty()) {
        UpdateGroup();
        return;
    }
    const auto cards = group;
    std::vector<eng::Ref<Card>> stretch, retained;
    for (size_t i = 0; i + 1 < cards.size(); ++i) {
        const CardValue& a = *cards[i]->cardValue;
        const CardValue& b = *cards[i + 1]->cardValue;
        if (a.suit == b.suit && b.rank - a.rank == 1) {
            stretch.push_back(cards[i]);
            if (i + 2 == cards.size()) {
                stretch.push_back(cards[i + 1]);
                retained = stretch;
            }
        } else {
            stretch.clear();
        }
    }
    if (retained.size() > 2) {
        if (Bot* b = bot.get()) {
            b->createGroup(retained);
            eng::Log::info("Creating Pure Seq");
        }
    }
    UpdateGroup();
}

void BotCardGroup::callOperation(const std::string& name) {
    if (name == "CreateSequences")
        CreateSequences();
    else if (name == "CreatePureSequence")
        CreatePureSequence();
    else if (name == "FindMissingCards")
        FindMissingCards();
    else if (name == "AddCardsInGroup")
        AddCardsInGroup();
    else
        eng::Log::warning("Unknown bot group operation " + name);
}
