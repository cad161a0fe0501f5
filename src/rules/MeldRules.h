#pragma once
// Meld rules: classification of one group of cards as a pure sequence, a
// sequence with jokers, a set or deadwood, plus the card queries the
// classification is built from. Plain logic over card values; the human's
// CardGroup and the bots' BotCardGroup both call it, each with its Variant,
// and so do a Round and the rules tool, over plain values.
//
// Every function takes the group's cards in group order: sorted by suit
// number, then rank (sortGroupOrder). "Natural" means not a joker. The
// classification itself runs over a View (the group as pointers to its
// values); the overloads over Cards (shared values) view them so.
#include <span>
#include <vector>

#include "rules/CardValue.h"
#include "rules/Meld.h"
#include "rules/TableConfig.h"

namespace meld {

using rules::Meld;
using Cards = std::vector<CardValueRef>;
// A group's cards as pointers to their values, in group order.
using View = std::span<const CardValue* const>;

// The rules' one diagnostic line ("It Can Be Sequence With joker", when the
// human's jokers fill a run's gaps) goes to this sink; none is installed by
// default (the game installs its log).
using NoteSink = void (*)(const char* line);
void setNoteSink(NoteSink sink);

// The two users of the rules differ in a few details:
//  - Bot: in CanBeRun an Ace at the head of the target run moves the last
//    natural card to the first display position only when the first natural
//    card has rank 9 or less, and no log line is written.
//  - Human: that move always happens; "It Can Be Sequence With joker" is
//    logged when jokers fill the gaps.
enum class Variant { Human, Bot };

// Stripe colour of a classified group, components 0..1.
struct Stripe {
    float r = 1.f, g = 1.f, b = 1.f, a = 1.f;
    bool operator==(const Stripe&) const = default;
};
inline constexpr Stripe kPrimeRunStripe{0.f, 1.f, 0.f, 1.f};
inline constexpr Stripe kMeldStripe{0.f, 1.f, 0.f, 180.f / 255.f};  // SecondRun and Set
inline constexpr Stripe kDeadWoodStripe{1.f, 1.f, 1.f, 1.f};
Stripe stripeFor(Meld m);

// A hand counts at most this many points.
inline constexpr int kMaxPoints = rules::kPointCap;
inline int cappedPoints(int points) { return points >= kMaxPoints ? kMaxPoints : points; }

// The required melding, counted over a hand's groups: a pure run, and at
// least two runs (pure or not) in all.
struct MeldTally {
    bool pureRun = false;
    int runs = 0;
    void count(Meld m) {
        if (m == Meld::PrimeRun) pureRun = true;
        if (m == Meld::PrimeRun || m == Meld::SecondRun) ++runs;
    }
    bool twoRuns() const { return runs >= 2; }
    bool required() const { return pureRun && twoRuns(); }
};

struct Classification {
    Meld meld = Meld::None;
    // Indices into the classified list, one per display position (position 0
    // first). Starts as the group order; the rules move an Ace or jokers.
    std::vector<int> displayOrder;
    Stripe stripe = kDeadWoodStripe;
    int points = 0;  // CountPoints of the group, whatever the meld
};

// Group order: a before b when a.IsGreterThan(b) < 0 (suit, then rank).
inline bool groupOrderLess(const CardValue& a, const CardValue& b) {
    return a.suit != b.suit ? a.suit < b.suit : a.rank < b.rank;
}
// Stable sort into group order, so twins keep their relative order.
void sortGroupOrder(Cards& cards);
void sortGroupOrder(std::vector<CardValue>& cards);
// The same over any holder of a card: get(item) returns a const CardValue&.
template <class T, class Get>
void sortGroupOrder(std::vector<T>& items, Get get);

// CheckMeld, first match wins:
//   IsPureRun or IsRunWithAce -> PrimeRun; CanBeRun -> SecondRun;
//   IsSet or canBeSet -> Set; otherwise DeadWood.
Classification classify(const Cards& groupOrder, Variant v);
// The same into c, reusing its lists (no allocation once they have room).
void classify(const Cards& groupOrder, Variant v, Classification& c);
void classify(View groupOrder, Variant v, Classification& c);

// Neither None nor DeadWood.
inline bool isMeld(Meld m) { return m != Meld::None && m != Meld::DeadWood; }

// N >= 3, each card the suit of the one before and exactly one rank higher
// (Ace high). A wild joker in its natural place counts by its own value.
bool IsPureRun(const Cards& g);
bool IsPureRun(View g);
// N >= 3, the last card an Ace, the first a 2 of its suit, the cards between
// consecutive. When true and displayOrder is given, the Ace is moved to the
// first display position.
bool IsRunWithAce(const Cards& g, std::vector<int>* displayOrder = nullptr);
bool IsRunWithAce(View g, std::vector<int>* displayOrder = nullptr);
// A run completed by jokers: natural cards of one suit without twins that
// fit one window of n consecutive ranks (see MeldRules.cpp). displayOrder, when given,
// receives the moves of the Ace and of the jokers; it is reset to the group
// order first when its size does not match the group.
bool CanBeRun(const Cards& g, Variant v, std::vector<int>* displayOrder = nullptr);
bool CanBeRun(View g, Variant v, std::vector<int>* displayOrder = nullptr);
// N >= 3, all of one rank, no card twice (a wild joker counts by its value).
bool IsSet(const Cards& g);
bool IsSet(View g);
// N >= 3 and jokers >= N - 1; or at least one joker and the naturals all of
// one rank with no twin among them.
bool canBeSet(const Cards& g);
bool canBeSet(View g);

int CountPoints(const Cards& g);
int CountPoints(View g);
int getJokersCount(const Cards& g);
int getJokersCount(View g);
Cards getJokersCards(const Cards& g);     // in list order
Cards getNonJokerCards(const Cards& g);   // in list order
// A card of cv's suit and rank is in hand (resp. two or more are).
bool hasThisCard(const CardValue& cv, const Cards& hand);
bool hasDuplicateCards(const CardValue& cv, const Cards& hand);

// Lowest, highest, and highest passing over cards of cv's suit and rank
// (the first card itself is taken when nothing else qualifies), by
// CardValue::IsGreterThan, the first of equal ones, over any list whose
// entries valueOf maps to a CardValue* (entries it maps to nullptr are passed
// over); T() when there is none. The card-object lists of the bots and the
// value lists below share them.
template <class T, class ValueOf>
T lowestCard(const std::vector<T>& list, ValueOf valueOf) {
    T choice{};
    const CardValue* low = nullptr;
    for (const T& e : list)
        if (const CardValue* v = valueOf(e); v && (!low || low->IsGreterThan(*v) == 1)) {
            choice = e;
            low = v;
        }
    return choice;
}
template <class T, class ValueOf>
T highestCard(const std::vector<T>& list, ValueOf valueOf) {
    T choice{};
    const CardValue* high = nullptr;
    for (const T& e : list)
        if (const CardValue* v = valueOf(e); v && (!high || v->IsGreterThan(*high) == 1)) {
            choice = e;
            high = v;
        }
    return choice;
}
template <class T, class ValueOf>
T highestCardExcept(const std::vector<T>& list, const CardValue& cv, ValueOf valueOf) {
    T choice{};
    const CardValue* high = nullptr;
    for (const T& e : list) {
        const CardValue* v = valueOf(e);
        if (!v) continue;
        if (high && v->suit == cv.suit && v->rank == cv.rank) continue;
        if (!high || v->IsGreterThan(*high) == 1) {
            choice = e;
            high = v;
        }
    }
    return choice;
}

// Lowest / highest card of the first card's suit; nullptr for an empty list.
CardValueRef GetMinCard(const Cards& hand);
CardValueRef GetMaxCard(const Cards& hand);
// Highest card of the first card's suit, passing over cards of cv's suit and
// rank (the first card itself is taken when nothing else qualifies);
// nullptr for an empty list.
CardValueRef GetMaxCardLessThan(const Cards& hand, const CardValue& cv);

// How the target run of a group of n cards from min to max is laid out.
//  - Ascending: max is not an Ace. From min's rank upwards to max's, at
//    least n entries, ranks past the Ace put in front instead.
//  - AceLow: max itself, then 2, 3, ... up to aceDecider's rank, at least
//    n - 1 entries.
//  - AceHighDown: 14 downwards to min's rank, at least n entries.
// With an Ace, aceDecider (the highest other card) of rank 9 or less asks
// for AceLow, anything else (or none) for AceHighDown; when the cards only
// fit the other window (the Ace up to the decider, or min up to the Ace, of
// n ranks at most) that one is taken: AceLow, or Ascending up to the Ace.
enum class RunShape { Ascending, AceLow, AceHighDown };
RunShape runShape(const CardValue& min, const CardValue& max, int n, const CardValue* aceDecider);
// The shape the decider alone asks for (Ascending without an Ace).
RunShape askedShape(const CardValue& max, const CardValue* aceDecider);

// One entry of a target run.
struct RunEntry {
    int suit;
    int rank;
};
// The target run as suits and ranks (run is cleared first); empty when the
// suits of min and max differ.
void targetRunEntries(const CardValue& min, const CardValue& max, int n, const CardValue* aceDecider,
                      std::vector<RunEntry>& run);
// The same laid out in a given shape (AceLow needs the decider).
void shapedRunEntries(const CardValue& min, const CardValue& max, int n, const CardValue* aceDecider, RunShape shape,
                      std::vector<RunEntry>& run);

// The target run of min's suit for a group of n cards, laid out by
// runShape. Empty when min or max is missing or their suits differ.
Cards buildTargetRun(const CardValueRef& min, const CardValueRef& max, int n,
                     const CardValueRef& aceDecider);
// The group's own target run: aceDecider = GetMaxCardLessThan(hand, max).
Cards GetSeqFrom(const CardValueRef& min, const CardValueRef& max, const Cards& hand, int n);
// The bot's variant: n = the group's size, the rest decided over the
// group's natural cards, as the classification does.
Cards GetPossibleSeqFrom(const CardValueRef& min, const CardValueRef& max, const Cards& group);

// The four values of rank in suits 1, 2, 3, 4; none a joker.
Cards getSetCardsValues(int rank);

// Moves one item of a display order to position pos (clamped): removes it
// and inserts it there, as a sibling-index change does.
void moveTo(std::vector<int>& displayOrder, int item, int pos);

}  // namespace meld

#include <algorithm>

template <class T, class Get>
void meld::sortGroupOrder(std::vector<T>& items, Get get) {
    const auto less = [&](const T& a, const T& b) { return groupOrderLess(get(a), get(b)); };
    // A group or a hand is short: an insertion sort, stable as the merge sort
    // of longer lists (so both give the one stable order), without its buffer.
    if (items.size() > 16) {
        std::stable_sort(items.begin(), items.end(), less);
        return;
    }
    for (size_t i = 1; i < items.size(); ++i) {
        if (!less(items[i], items[i - 1])) continue;
        T item = std::move(items[i]);
        size_t j = i;
        for (; j > 0 && less(item, items[j - 1]); --j) items[j] = std::move(items[j - 1]);
        items[j] = std::move(item);
    }
}
