#include "rules/MeldRules.h"

#include <array>
#include <numeric>

namespace meld {

namespace {

bool sameCard(const CardValue& a, const CardValue& b) { return a.suit == b.suit && a.rank == b.rank; }

int countOf(const CardValue& cv, View hand) {
    int n = 0;
    for (const CardValue* c : hand)
        if (sameCard(*c, cv)) ++n;
    return n;
}

// A list of shared values viewed as pointers to them; no allocation for a
// group of up to 16 cards.
class Viewed {
public:
    Viewed(const Viewed&) = delete;
    Viewed& operator=(const Viewed&) = delete;
    explicit Viewed(const Cards& cards) : n_(cards.size()) {
        if (n_ > inline_.size()) heap_.resize(n_);
        const CardValue** out = n_ > inline_.size() ? heap_.data() : inline_.data();
        for (size_t i = 0; i < n_; ++i) out[i] = cards[i].get();
    }
    operator View() const { return View(n_ > inline_.size() ? heap_.data() : inline_.data(), n_); }

private:
    size_t n_;
    std::array<const CardValue*, 16> inline_{};
    std::vector<const CardValue*> heap_;
};

NoteSink noteSink = nullptr;

std::vector<int> identityOrder(size_t n) {
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    return order;
}

void prepareOrder(std::vector<int>* order, size_t n) {
    if (order && order->size() != n) *order = identityOrder(n);
}

// The longest run there is: one suit from the Ace (low) to the King, or
// from the 2 to the Ace (high).
constexpr int kLongestRun = 13;

// The working lists of CanBeRun, kept between calls so that a call makes no
// allocation once they have grown (all callers run on the main thread; the
// lists are per thread all the same).
struct RunScratch {
    std::vector<int> naturalIdx, jokerIdx, missing, otherOrder;
    std::vector<RunEntry> run;
    std::vector<const CardValue*> naturals;
};
RunScratch& runScratch() {
    thread_local RunScratch s;
    return s;
}

}  // namespace

void setNoteSink(NoteSink sink) { noteSink = sink; }

RunShape askedShape(const CardValue& max, const CardValue* aceDecider) {
    if (max.rank != 14) return RunShape::Ascending;
    return aceDecider && aceDecider->rank <= 9 ? RunShape::AceLow : RunShape::AceHighDown;
}

RunShape runShape(const CardValue& min, const CardValue& max, int n, const CardValue* aceDecider) {
    if (max.rank != 14) return RunShape::Ascending;
    const bool preferLow = askedShape(max, aceDecider) == RunShape::AceLow;
    // The windows the cards fit: from the Ace up to the decider, or from min
    // up to the Ace.
    const bool fitsLow = aceDecider && aceDecider->rank <= n;
    const bool fitsHigh = 15 - min.rank <= n;
    if (preferLow) return !fitsLow && fitsHigh ? RunShape::Ascending : RunShape::AceLow;
    return !fitsHigh && fitsLow ? RunShape::AceLow : RunShape::AceHighDown;
}

void targetRunEntries(const CardValue& min, const CardValue& max, int n, const CardValue* aceDecider,
                      std::vector<RunEntry>& run) {
    shapedRunEntries(min, max, n, aceDecider, runShape(min, max, n, aceDecider), run);
}

void shapedRunEntries(const CardValue& min, const CardValue& max, int n, const CardValue* aceDecider, RunShape shape,
                      std::vector<RunEntry>& run) {
    run.clear();
    if (min.suit != max.suit) return;
    const int suit = min.suit;
    const auto count = [&] { return static_cast<int>(run.size()); };
    switch (shape) {
        case RunShape::Ascending:
            for (int r = min.rank; r <= max.rank || count() < n;) {
                if (r > 14) {
                    if (run.empty()) break;  // min itself beyond the Ace: not a card
                    run.insert(run.begin(), RunEntry{suit, run.front().rank - 1});
                } else {
                    run.push_back({suit, r});
                    ++r;
                }
            }
            break;
        case RunShape::AceLow: {
            const int top = aceDecider ? aceDecider->rank : 1;
            run.push_back({max.suit, max.rank});
            for (int r = 2; r <= top || count() < n - 1; ++r) run.push_back({suit, r});
            break;
        }
        case RunShape::AceHighDown:
            for (int r = 14; r >= min.rank || count() < n; --r) run.push_back({suit, r});
            break;
    }
}

Stripe stripeFor(Meld m) {
    switch (m) {
        case Meld::PrimeRun: return kPrimeRunStripe;
        case Meld::SecondRun:
        case Meld::Set: return kMeldStripe;
        default: return kDeadWoodStripe;
    }
}

void sortGroupOrder(Cards& cards) {
    sortGroupOrder(cards, [](const CardValueRef& c) -> const CardValue& { return *c; });
}

void sortGroupOrder(std::vector<CardValue>& cards) {
    sortGroupOrder(cards, [](const CardValue& c) -> const CardValue& { return c; });
}

void moveTo(std::vector<int>& order, int item, int pos) {
    auto it = std::find(order.begin(), order.end(), item);
    if (it == order.end()) return;
    order.erase(it);
    pos = std::clamp(pos, 0, static_cast<int>(order.size()));
    order.insert(order.begin() + pos, item);
}

Classification classify(const Cards& g, Variant v) {
    Classification c;
    classify(g, v, c);
    return c;
}

void classify(const Cards& g, Variant v, Classification& c) { classify(Viewed(g), v, c); }

void classify(View g, Variant v, Classification& c) {
    c.displayOrder.resize(g.size());
    std::iota(c.displayOrder.begin(), c.displayOrder.end(), 0);
    c.meld = Meld::None;
    c.points = CountPoints(g);
    if (IsPureRun(g) || IsRunWithAce(g, &c.displayOrder))
        c.meld = Meld::PrimeRun;
    else if (CanBeRun(g, v, &c.displayOrder))
        c.meld = Meld::SecondRun;
    else if (IsSet(g) || canBeSet(g))
        c.meld = Meld::Set;
    else
        c.meld = Meld::DeadWood;
    c.stripe = stripeFor(c.meld);
}

bool IsPureRun(const Cards& g) { return IsPureRun(Viewed(g)); }

bool IsPureRun(View g) {
    if (g.size() < 3) return false;
    for (size_t i = 1; i < g.size(); ++i)
        if (g[i]->suit != g[i - 1]->suit || g[i]->rank != g[i - 1]->rank + 1) return false;
    return true;
}

bool IsRunWithAce(const Cards& g, std::vector<int>* displayOrder) { return IsRunWithAce(Viewed(g), displayOrder); }

bool IsRunWithAce(View g, std::vector<int>* displayOrder) {
    const size_t n = g.size();
    if (n < 3) return false;
    const CardValue& ace = *g.back();
    if (ace.rank != 14) return false;
    if (g.front()->rank != 2 || g.front()->suit != ace.suit) return false;
    for (size_t i = 1; i + 1 < n; ++i)
        if (g[i]->suit != g[i - 1]->suit || g[i]->rank != g[i - 1]->rank + 1) return false;
    if (displayOrder) {
        prepareOrder(displayOrder, n);
        moveTo(*displayOrder, static_cast<int>(n - 1), 0);  // shown A, 2, 3 ...
    }
    return true;
}

// A run completed by jokers.
//  1. Fewer than 3 cards: no. No natural card: yes (three or more jokers).
//  2. Build the target run from the naturals' lowest and highest card of the
//     first natural's suit (the shape the decider asks for, askedShape) and
//     walk it from position 0: an entry
//     no natural card matches is missing; an entry matched twice (twins)
//     fails at once; an Ace at position 0 moves the last natural card to the
//     first display position (Bot: only when the first natural has rank <= 9).
//  3. M missing entries: M == 0 passes only with a joker, which is then shown
//     before the naturals when the last natural is an Ace, else after them.
//     0 < M <= jokers passes and the k-th joker takes the display position of
//     the k-th missing entry. More gaps than jokers fails.
//  4. Natural cards of more than one suit, or more than 13 cards, fail
//     whatever the walk found (only its Ace move stays).
//  5. A group with an Ace that fails only because the decider asked for the
//     other window (9 to Ace with four jokers; Ace to 10 with seven) is
//     walked again in the window that holds it (runShape), its display
//     order started afresh.
//
// Display order simulation. The order is a list of indices into g, position
// 0 first, starting as the group order (what the sort leaves on screen):
//  - "move card to position p" = remove its index from the list and insert
//    it at p (clamped to the list), exactly a sibling-index change. The Ace
//    moves and the before/after joker moves are done this way, in the order
//    the walk performs them; the Ace move stays even when a later entry fails.
//  - Jokers filling gaps: all jokers are taken out of the list, then for
//    k = 0, 1, ... the k-th joker is inserted at the position of the k-th
//    missing entry (ascending, so earlier insertions keep their place); a
//    joker left over (only possible with the Ace-low run) goes to the end.
//    One-by-one sibling moves would instead shift the jokers still standing
//    in front (printed jokers always are) and show 5, 8 with two jokers as
//    joker, 5, joker, 8; taking them out first shows 5, joker, joker, 8.
bool CanBeRun(const Cards& g, Variant v, std::vector<int>* displayOrder) {
    return CanBeRun(Viewed(g), v, displayOrder);
}

bool CanBeRun(View g, Variant v, std::vector<int>* displayOrder) {
    const int n = static_cast<int>(g.size());
    if (n < 3) return false;

    // The naturals are handled by their index in g. min, max and the Ace
    // decider are the cards GetMinCard, GetMaxCard and GetMaxCardLessThan
    // pick from the naturals; the target run is GetSeqFrom's, as suits and
    // ranks.
    RunScratch& scratch = runScratch();
    std::vector<int>& naturalIdx = scratch.naturalIdx;
    std::vector<int>& jokerIdx = scratch.jokerIdx;
    std::vector<int>& missing = scratch.missing;
    std::vector<RunEntry>& run = scratch.run;
    naturalIdx.clear();
    jokerIdx.clear();
    for (int i = 0; i < n; ++i) (g[i]->isJoker() ? jokerIdx : naturalIdx).push_back(i);
    if (naturalIdx.empty()) return true;

    const CardValue* min = g[naturalIdx.front()];
    const CardValue* max = min;
    for (size_t k = 1; k < naturalIdx.size(); ++k) {
        const CardValue* c = g[naturalIdx[k]];
        if (min->IsGreterThan(*c) == 1) min = c;
        if (c->IsGreterThan(*max) == 1) max = c;
    }
    const CardValue* decider = nullptr;
    if (max->rank == 14) {
        decider = g[naturalIdx.front()];
        for (size_t k = 1; k < naturalIdx.size(); ++k) {
            const CardValue* c = g[naturalIdx[k]];
            if (sameCard(*c, *max)) continue;
            if (c->IsGreterThan(*decider) == 1) decider = c;
        }
    }
    // A run holds one suit, and no more cards than the suit has ranks.
    bool oneSuit = n <= kLongestRun;
    for (int idx : naturalIdx) oneSuit = oneSuit && g[idx]->suit == min->suit;

    const CardValue& firstNatural = *g[naturalIdx.front()];
    const CardValue& lastNatural = *g[naturalIdx.back()];
    const int jokers = static_cast<int>(jokerIdx.size());
    // Walks the target run of one shape, moving the cards of `order` as it
    // goes; the moves that place the jokers only for a run.
    auto walk = [&](RunShape shape, std::vector<int>* order) {
        shapedRunEntries(*min, *max, n, decider, shape, run);
        missing.clear();
        for (int i = 0; i < static_cast<int>(run.size()); ++i) {
            int held = 0;
            for (int idx : naturalIdx)
                if (g[idx]->suit == run[i].suit && g[idx]->rank == run[i].rank) ++held;
            if (held == 0) missing.push_back(i);
            if (held >= 2) return false;
            if (i == 0 && run[i].rank == 14) {
                const bool move = v == Variant::Human || firstNatural.rank <= 9;
                if (move && order) moveTo(*order, naturalIdx.back(), 0);
            }
        }
        const int gaps = static_cast<int>(missing.size());
        if ((gaps == 0 && jokers == 0) || gaps > jokers || !oneSuit) return false;
        if (gaps == 0) {
            if (order) {
                if (lastNatural.rank == 14) {
                    for (int k = 0; k < jokers; ++k) moveTo(*order, jokerIdx[k], k);
                } else {
                    for (int k = 0; k < jokers; ++k) moveTo(*order, jokerIdx[k], n - 1);
                }
            }
            return true;
        }
        if (v == Variant::Human && noteSink) noteSink("It Can Be Sequence With joker");
        if (order) {
            std::erase_if(*order, [&](int idx) { return g[idx]->isJoker(); });
            for (int k = 0; k < gaps; ++k)
                order->insert(order->begin() + std::min<int>(missing[k], static_cast<int>(order->size())),
                              jokerIdx[k]);
            for (int k = gaps; k < jokers; ++k) order->push_back(jokerIdx[k]);
        }
        return true;
    };

    // The run the decider asks for first; when the cards only fit the other
    // window, that one, shown afresh from the order the group came in.
    prepareOrder(displayOrder, g.size());
    std::vector<int>& other = scratch.otherOrder;
    if (displayOrder) other = *displayOrder;
    const RunShape asked = askedShape(*max, decider);
    if (walk(asked, displayOrder)) return true;
    const RunShape fits = runShape(*min, *max, n, decider);
    if (!oneSuit || fits == asked || !walk(fits, displayOrder ? &other : nullptr)) return false;
    if (displayOrder) displayOrder->swap(other);
    return true;
}

bool IsSet(const Cards& g) { return IsSet(Viewed(g)); }

bool IsSet(View g) {
    if (g.size() < 3) return false;
    for (size_t i = 1; i < g.size(); ++i)
        if (g[i]->rank != g[i - 1]->rank) return false;
    for (const CardValue* c : g)
        if (countOf(*c, g) >= 2) return false;
    return true;
}

bool canBeSet(const Cards& g) { return canBeSet(Viewed(g)); }

bool canBeSet(View g) {
    const int n = static_cast<int>(g.size());
    if (n < 3) return false;
    const int j = getJokersCount(g);
    if (j == n - 1 || j == n) return true;
    if (j == 0) return false;
    std::vector<const CardValue*>& naturals = runScratch().naturals;
    naturals.clear();
    for (const CardValue* c : g)
        if (!c->isJoker()) naturals.push_back(c);
    for (size_t i = 1; i < naturals.size(); ++i)
        if (naturals[i]->rank != naturals[i - 1]->rank) return false;
    for (const CardValue* c : naturals)
        if (countOf(*c, naturals) >= 2) return false;
    return true;
}

int CountPoints(const Cards& g) { return CountPoints(Viewed(g)); }

int CountPoints(View g) {
    int sum = 0;
    for (const CardValue* c : g) sum += c->GetPoints();
    return sum;
}

int getJokersCount(const Cards& g) { return getJokersCount(Viewed(g)); }

int getJokersCount(View g) {
    int n = 0;
    for (const CardValue* c : g)
        if (c->isJoker()) ++n;
    return n;
}

Cards getJokersCards(const Cards& g) {
    Cards out;
    for (const auto& c : g)
        if (c->isJoker()) out.push_back(c);
    return out;
}

Cards getNonJokerCards(const Cards& g) {
    Cards out;
    for (const auto& c : g)
        if (!c->isJoker()) out.push_back(c);
    return out;
}

bool hasThisCard(const CardValue& cv, const Cards& hand) { return countOf(cv, Viewed(hand)) >= 1; }
bool hasDuplicateCards(const CardValue& cv, const Cards& hand) { return countOf(cv, Viewed(hand)) >= 2; }

namespace {
const CardValue* valueOf(const CardValueRef& c) { return c.get(); }
}  // namespace

CardValueRef GetMinCard(const Cards& hand) { return lowestCard(hand, valueOf); }
CardValueRef GetMaxCard(const Cards& hand) { return highestCard(hand, valueOf); }
CardValueRef GetMaxCardLessThan(const Cards& hand, const CardValue& cv) {
    return highestCardExcept(hand, cv, valueOf);
}

// Groups of more than 13 cards can ask for entries outside 2..14 (rank 1,
// 0, ... in front of the run, or below the 2 of an Ace-high run). No card
// has such a value, so those entries are always missing and only jokers
// fill them; the loops still end, since every pass adds one entry.
Cards buildTargetRun(const CardValueRef& min, const CardValueRef& max, int n,
                     const CardValueRef& aceDecider) {
    Cards run;
    if (!min || !max) return run;
    std::vector<RunEntry> entries;
    targetRunEntries(*min, *max, n, aceDecider.get(), entries);
    run.reserve(entries.size());
    // The Ace-low run starts with max itself.
    const bool aceLow = runShape(*min, *max, n, aceDecider.get()) == RunShape::AceLow;
    for (size_t i = 0; i < entries.size(); ++i)
        run.push_back(i == 0 && aceLow ? max : makeCard(entries[i].suit, entries[i].rank));
    return run;
}

Cards GetSeqFrom(const CardValueRef& min, const CardValueRef& max, const Cards& hand, int n) {
    // Only an Ace-ended run needs the decider.
    const bool ace = max && max->rank == 14;
    return buildTargetRun(min, max, n, ace ? GetMaxCardLessThan(hand, *max) : nullptr);
}

Cards GetPossibleSeqFrom(const CardValueRef& min, const CardValueRef& max, const Cards& group) {
    return GetSeqFrom(min, max, getNonJokerCards(group), static_cast<int>(group.size()));
}

Cards getSetCardsValues(int rank) {
    Cards out;
    for (int suit = 1; suit <= 4; ++suit) out.push_back(makeCard(suit, rank));
    return out;
}

}  // namespace meld
