#include "rules/HandSolver.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>

namespace meld {

namespace {

// A multiset of the hand's cards: one 4-bit count per distinct value (a
// "kind"), at most 16 kinds and 7 copies of one kind. The top bit of every
// field is a guard: subtracting a multiset that does not fit borrows it away.
using Counts = uint64_t;
constexpr int kFieldBits = 4;
constexpr int kMaxKinds = 16;
constexpr int kMaxCopies = 7;
constexpr Counts kGuards = 0x8888888888888888ull;

constexpr Counts unit(int k) { return Counts{1} << (kFieldBits * k); }
constexpr int field(Counts c, int k) { return static_cast<int>((c >> (kFieldBits * k)) & 0xF); }
constexpr bool fits(Counts rem, Counts g) { return (((rem | kGuards) - g) & kGuards) == kGuards; }
// All four bits of every field that holds a card.
constexpr Counts present(Counts c) { return ((c | c >> 1 | c >> 2) & 0x1111111111111111ull) * 0xF; }

// One kind of card: a value with its joker flag settled, and the positions
// of its copies in the caller's hand.
struct Kind {
    CardValue value{0, 0};
    int points = 0;
    std::vector<int> cards;
};

// A group the rules accept as a meld.
struct Candidate {
    Counts counts = 0;
    Counts naturals = 0;  // the natural cards of counts
    int points = 0;
    int cards = 0;
    Meld meld = Meld::None;
};

bool isRun(Meld m) { return m == Meld::PrimeRun || m == Meld::SecondRun; }

// Search state flags: bit 0 a PrimeRun is placed, bits 1-2 the runs placed (capped at 2).
constexpr int kPure = 1;
int addMeld(int flags, Meld m) {
    if (m == Meld::PrimeRun) flags |= kPure;
    if (isRun(m) && (flags >> 1) < 2) flags += 2;
    return flags;
}
constexpr bool melded(int flags) { return (flags & kPure) && (flags >> 1) >= 2; }

// Search keys, larger is better. The counts of cards are below 32.
//  melded: points removed from the count (meld cards and the thrown card),
//          then cards in melds or thrown, then a natural card thrown;
//  relaxed (no required melding anywhere): points in melds, then cards.
constexpr int meldedKey(int pts, int cards, bool naturalThrown) { return (pts * 32 + cards) * 2 + naturalThrown; }
constexpr int relaxedKey(int pts, int cards) { return pts * 32 + cards; }

// The states of the search already explored. A state (search position,
// cards left, melding flags) fixes all that can follow it, since the points
// and cards placed so far follow from the cards left; so a second visit can
// find nothing new. Open addressing, grown by doubling.
class Visited {
public:
    // True when the state was seen before; records it otherwise.
    bool seen(Counts rem, int pos, int flags) {
        if (used_ * 2 >= slots_.size()) grow();
        const Slot key{rem, static_cast<uint32_t>(pos << 8 | flags) + 1};
        for (size_t i = hash(key);; i = (i + 1) & (slots_.size() - 1)) {
            Slot& s = slots_[i];
            if (s.tag == 0) {
                s = key;
                ++used_;
                return false;
            }
            if (s.rem == key.rem && s.tag == key.tag) return true;
        }
    }
    void clear() {
        slots_.clear();
        used_ = 0;
    }

private:
    struct Slot {
        Counts rem = 0;
        uint32_t tag = 0;  // 0: empty
    };
    size_t hash(const Slot& s) const {
        uint64_t h = (s.rem ^ (uint64_t{s.tag} << 56 | uint64_t{s.tag} >> 8)) * 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(h >> 32) & (slots_.size() - 1);
    }
    void grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(std::max<size_t>(256, old.size() * 2), Slot{});
        used_ = 0;
        for (const Slot& s : old)
            if (s.tag != 0) {
                size_t i = hash(s);
                while (slots_[i].tag != 0) i = (i + 1) & (slots_.size() - 1);
                slots_[i] = s;
                ++used_;
            }
    }
    std::vector<Slot> slots_;
    size_t used_ = 0;
};

class Solver {
public:
    Solver(const Cards& hand, int wildRank, bool toThrow) : hand_(hand), throw_(toThrow) {
        buildKinds(wildRank);
        buildCandidates();
    }

    HandSolution run();

private:
    void buildKinds(int wildRank);
    void buildCandidates();
    // The groups tried (see gapsOf): natural cards of one suit (Run) or of one
    // rank (Set), at most one copy of each, or none (Jokers), each with the
    // jokers that may complete them.
    enum class Shape { Run, Set, Jokers };
    void addFamily(const std::vector<int>& naturals, Shape shape);
    void tryGroup(Counts counts);
    void search(int pos, size_t from, Counts rem, int covPts, int covCards, int flags, int openPts, int openCards);
    bool canStillMeld(int pos, Counts rem, int flags) const;
    HandSolution answer() const;
    // A group of hand positions, sorted and judged.
    SolvedGroup makeGroup(std::vector<int> cards) const;
    int neighbours(int i, const std::vector<int>& among) const;
    int pickThrow(const std::vector<int>& from, const std::vector<int>& context) const;
    const CardValue& valueOf(int i) const { return kinds_[static_cast<size_t>(kindOf_[static_cast<size_t>(i)])].value; }
    Counts allCards() const {
        Counts all = 0;
        for (size_t k = 0; k < kinds_.size(); ++k) all += unit(static_cast<int>(k)) * kinds_[k].cards.size();
        return all;
    }
    int pointsOf(int i) const { return kinds_[static_cast<size_t>(kindOf_[static_cast<size_t>(i)])].points; }

    const Cards& hand_;
    const bool throw_;
    std::vector<Kind> kinds_;            // in group order
    std::vector<CardValueRef> refs_;     // kinds_[k].value, without ownership
    std::vector<int> kindOf_;            // hand position -> kind
    int totalPoints_ = 0;
    int totalCards_ = 0;

    std::vector<std::pair<Counts, int>> jokerSets_;  // every choice of jokers and its size
    std::vector<Candidate> cands_;
    std::vector<int> order_;                  // search position -> kind (points descending, jokers last)
    std::vector<std::vector<int>> byFirst_;   // candidates by the first search position of their kinds
    std::vector<std::vector<size_t>> partEnd_;  // per byFirst_ entry: where the next natural part starts
    Counts naturalFields_ = 0;                // all four bits of every natural kind's field
    // Run candidates, and PrimeRun candidates, by first search position;
    // those from position pos on start at runsFrom_[pos], primesFrom_[pos].
    std::vector<int> runs_, primes_;
    std::vector<size_t> runsFrom_, primesFrom_;
    std::vector<Counts> coverable_;           // kinds some candidate from position pos on holds (all field bits)
    std::vector<std::vector<int>> dropped_;   // kinds held by candidates from pos on, none from pos + 1 on

    Cards scratch_;
    Visited visited_;
    bool meldedPhase_ = true;
    // Without the required melding the groups do not change the points: the
    // search for the melds covering the most points stops after this many
    // steps with the best found by then.
    static constexpr int kRelaxedNodes = 2000;
    int relaxedNodes_ = 0;
    int best_ = -1;
    std::vector<int> stack_, bestStack_;
};

void Solver::buildKinds(int wildRank) {
    for (int i = 0; i < static_cast<int>(hand_.size()); ++i) {
        const CardValue& c = *hand_[static_cast<size_t>(i)];
        const bool joker = c.isJoker() || c.suit == 0 || (wildRank != 0 && c.rank == wildRank);
        auto same = [&](const Kind& k) {
            return k.value.suit == c.suit && k.value.rank == c.rank && k.value.isJoker() == joker &&
                   static_cast<int>(k.cards.size()) < kMaxCopies;
        };
        auto it = std::find_if(kinds_.begin(), kinds_.end(), same);
        if (it == kinds_.end()) {
            Kind k;
            k.value = CardValue(c.suit, c.rank);
            k.value.setJoker(joker);
            k.points = k.value.GetPoints();
            kinds_.push_back(k);
            it = kinds_.end() - 1;
        }
        it->cards.push_back(i);
        totalPoints_ += it->points;
        ++totalCards_;
    }
    std::stable_sort(kinds_.begin(), kinds_.end(),
                     [](const Kind& a, const Kind& b) { return groupOrderLess(a.value, b.value); });
    kindOf_.assign(hand_.size(), 0);
    for (size_t k = 0; k < kinds_.size(); ++k)
        for (int i : kinds_[k].cards) kindOf_[static_cast<size_t>(i)] = static_cast<int>(k);
    // Groups are handed to the rules through references that own nothing:
    // copying them costs no reference counting, and the kinds outlive every
    // group built from them.
    for (Kind& k : kinds_) refs_.push_back(CardValueRef(CardValueRef(), &k.value));

    order_.resize(kinds_.size());
    for (size_t k = 0; k < kinds_.size(); ++k) order_[k] = static_cast<int>(k);
    std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
        const Kind& x = kinds_[static_cast<size_t>(a)];
        const Kind& y = kinds_[static_cast<size_t>(b)];
        if (x.value.isJoker() != y.value.isJoker()) return y.value.isJoker();
        return x.points > y.points;
    });
}

// The smallest number of jokers that lets natural cards of one suit with
// these ranks (bit r for rank r) fill a window of consecutive ranks: the
// window's gaps, with the Ace above the King or below the 2.
int gapsOf(unsigned ranks, int cards) {
    auto span = [](unsigned m) { return static_cast<int>(std::bit_width(m)) - std::countr_zero(m); };
    int best = span(ranks);
    if (ranks >> 14 & 1) best = std::min(best, span((ranks & ~(1u << 14)) | 2u));
    return best - cards;
}

void Solver::addFamily(const std::vector<int>& naturals, Shape shape) {
    const unsigned parts = 1u << naturals.size();
    for (unsigned mask = shape == Shape::Jokers ? 0 : 1; mask < parts; ++mask) {
        Counts part = 0;
        unsigned ranks = 0;
        int cards = 0;
        for (size_t j = 0; j < naturals.size(); ++j)
            if (mask >> j & 1) {
                part += unit(naturals[j]);
                ranks |= 1u << kinds_[static_cast<size_t>(naturals[j])].value.rank;
                ++cards;
            }
        if (shape == Shape::Set && cards < 2) continue;  // one natural card: a run's family
        int minJokers = std::max(0, 3 - cards);
        if (shape == Shape::Run) minJokers = std::max(minJokers, gapsOf(ranks, cards));
        for (const auto& [jokers, count] : jokerSets_)
            if (count >= minJokers) tryGroup(part + jokers);
        if (shape == Shape::Jokers) return;
    }
}

void Solver::tryGroup(Counts counts) {
    scratch_.clear();
    int pts = 0;
    for (size_t k = 0; k < kinds_.size(); ++k)
        for (int n = field(counts, static_cast<int>(k)); n > 0; --n) {
            scratch_.push_back(refs_[k]);
            pts += kinds_[k].points;
        }
    // The kinds are in group order, so the group is too. The bot variant
    // gives the same verdict as the human's and writes no log line.
    const Meld m = classify(scratch_, Variant::Bot).meld;
    if (!isMeld(m)) return;
    cands_.push_back({counts, counts & naturalFields_, pts, static_cast<int>(scratch_.size()), m});
}

void Solver::buildCandidates() {
    if (kinds_.size() > static_cast<size_t>(kMaxKinds) || totalCards_ > kMaxCards) return;
    for (size_t k = 0; k < kinds_.size(); ++k)
        if (!kinds_[k].value.isJoker()) naturalFields_ |= Counts{0xF} << (kFieldBits * k);
    // Every choice of the hand's jokers (each kind from none to all its copies).
    jokerSets_ = {{0, 0}};
    for (size_t k = 0; k < kinds_.size(); ++k) {
        if (!kinds_[k].value.isJoker()) continue;
        const size_t before = jokerSets_.size();
        for (size_t i = 0; i < before; ++i)
            for (int n = 1; n <= static_cast<int>(kinds_[k].cards.size()); ++n)
                jokerSets_.push_back({jokerSets_[i].first + unit(static_cast<int>(k)) * static_cast<Counts>(n),
                                      jokerSets_[i].second + n});
    }
    for (int suit = 1; suit <= 4; ++suit) {
        std::vector<int> list;
        for (size_t k = 0; k < kinds_.size(); ++k)
            if (!kinds_[k].value.isJoker() && kinds_[k].value.suit == suit) list.push_back(static_cast<int>(k));
        if (!list.empty()) addFamily(list, Shape::Run);
    }
    for (int rank = 2; rank <= 14; ++rank) {
        std::vector<int> list;
        for (size_t k = 0; k < kinds_.size(); ++k)
            if (!kinds_[k].value.isJoker() && kinds_[k].value.rank == rank) list.push_back(static_cast<int>(k));
        if (list.size() >= 2) addFamily(list, Shape::Set);
    }
    addFamily({}, Shape::Jokers);

    // Each candidate is tried at the first search position among its kinds;
    // the richest first, so that good arrangements bound the search early.
    std::vector<int> posOf(kinds_.size());
    for (size_t p = 0; p < order_.size(); ++p) posOf[static_cast<size_t>(order_[p])] = static_cast<int>(p);
    std::vector<int> first(cands_.size());
    for (size_t i = 0; i < cands_.size(); ++i) {
        int f = static_cast<int>(kinds_.size());
        for (Counts m = present(cands_[i].counts); m != 0;) {
            const int bit = std::countr_zero(m);
            f = std::min(f, posOf[static_cast<size_t>(bit / kFieldBits)]);
            m &= ~(Counts{0xF} << bit);
        }
        first[i] = f;
    }
    byFirst_.assign(kinds_.size() + 1, {});
    for (size_t i = 0; i < cands_.size(); ++i) byFirst_[static_cast<size_t>(first[i])].push_back(static_cast<int>(i));
    // The groups of one natural part (its choices of jokers) stay together,
    // so that the search passes over them at once when the part is gone.
    partEnd_.assign(byFirst_.size(), {});
    for (size_t p = 0; p < byFirst_.size(); ++p) {
        auto& list = byFirst_[p];
        std::stable_sort(list.begin(), list.end(), [&](int a, int b) {
            const Candidate& x = cands_[static_cast<size_t>(a)];
            const Candidate& y = cands_[static_cast<size_t>(b)];
            if (x.points != y.points) return x.points > y.points;
            if (x.naturals != y.naturals) return x.naturals < y.naturals;
            return x.cards > y.cards;
        });
        auto& ends = partEnd_[p];
        ends.assign(list.size(), list.size());
        for (size_t i = list.size(); i-- > 1;)
            ends[i - 1] = cands_[static_cast<size_t>(list[i])].naturals == cands_[static_cast<size_t>(list[i - 1])].naturals
                              ? ends[i]
                              : i;
    }
    coverable_.assign(kinds_.size() + 1, 0);
    for (size_t p = kinds_.size(); p-- > 0;) {
        coverable_[p] = coverable_[p + 1];
        for (int i : byFirst_[p]) coverable_[p] |= present(cands_[static_cast<size_t>(i)].counts);
    }
    dropped_.assign(kinds_.size() + 1, {});
    for (size_t p = 0; p < kinds_.size(); ++p)
        for (size_t k = 0; k < kinds_.size(); ++k)
            if (field(coverable_[p] & ~coverable_[p + 1], static_cast<int>(k))) dropped_[p].push_back(static_cast<int>(k));
    runsFrom_.assign(kinds_.size() + 1, 0);
    primesFrom_.assign(kinds_.size() + 1, 0);
    for (size_t p = kinds_.size() + 1; p-- > 0;) {
        for (int i : byFirst_[p]) {
            const Meld m = cands_[static_cast<size_t>(i)].meld;
            if (isRun(m)) runs_.push_back(i);
            if (m == Meld::PrimeRun) primes_.push_back(i);
        }
        runsFrom_[p] = runs_.size();
        primesFrom_[p] = primes_.size();
    }
    // Built from the last position back: the candidates from pos on are the
    // first runsFrom_[pos] entries.
}

// Whether the candidates still open at pos could complete the required
// melding: a PrimeRun if none is placed, and as many runs as are missing,
// each fitting the cards left (a group that fits twice counts twice). Each
// is tested alone, not as a packing, so this never rules out a completion.
bool Solver::canStillMeld(int pos, Counts rem, int flags) const {
    if (melded(flags)) return true;
    if (!(flags & kPure)) {
        const size_t n = primesFrom_[static_cast<size_t>(pos)];
        size_t i = 0;
        while (i < n && !fits(rem, cands_[static_cast<size_t>(primes_[i])].counts)) ++i;
        if (i == n) return false;
    }
    int needRuns = 2 - (flags >> 1);
    const size_t n = runsFrom_[static_cast<size_t>(pos)];
    for (size_t i = 0; i < n && needRuns > 0; ++i) {
        const Counts c = cands_[static_cast<size_t>(runs_[i])].counts;
        if (fits(rem, c)) needRuns -= fits(rem - c, c) ? 2 : 1;
    }
    return needRuns <= 0;
}

// Depth first over the search positions: at position pos the copies of its
// kind still in rem either join candidates that start there (from index
// `from` on, so that no set of groups is tried twice) or stay out of melds.
// covPts, covCards: points and cards in the groups placed; openPts,
// openCards: those of the cards left that some group from pos on holds, all
// that can still join a meld.
void Solver::search(int pos, size_t from, Counts rem, int covPts, int covCards, int flags, int openPts,
                    int openCards) {
    if (!meldedPhase_ && ++relaxedNodes_ > kRelaxedNodes) return;
    if (from == 0 && visited_.seen(rem, pos, flags)) return;

    // The thrown card is any card left: at most the points of the first kind
    // left in search order (points descending).
    int leftMax = 0;
    for (int k : order_)
        if (field(rem, k)) {
            leftMax = kinds_[static_cast<size_t>(k)].points;
            break;
        }
    if (meldedPhase_) {
        const int bound = throw_ ? meldedKey(covPts + openPts + leftMax, covCards + openCards + 1, true)
                                 : meldedKey(covPts + openPts, covCards + openCards, false);
        if (bound <= best_ || !canStillMeld(pos, rem, flags)) return;
    } else if (relaxedKey(covPts + openPts, covCards + openCards) <= best_) {
        return;
    }

    if (static_cast<size_t>(pos) == order_.size()) {
        int key;
        if (meldedPhase_) {
            if (!melded(flags)) return;
            if (throw_ && rem == 0) return;  // nothing left to throw
            key = throw_ ? meldedKey(covPts + leftMax, covCards + 1, leftMax > 0) : meldedKey(covPts, covCards, false);
        } else {
            key = relaxedKey(covPts, covCards);
        }
        if (key > best_) {
            best_ = key;
            bestStack_ = stack_;
        }
        return;
    }

    const int kind = order_[static_cast<size_t>(pos)];
    if (field(rem, kind) > 0) {
        const auto& list = byFirst_[static_cast<size_t>(pos)];
        const auto& ends = partEnd_[static_cast<size_t>(pos)];
        for (size_t i = from; i < list.size(); ++i) {
            const Candidate& c = cands_[static_cast<size_t>(list[i])];
            if (!fits(rem, c.naturals)) {
                i = ends[i] - 1;
                continue;
            }
            if (!fits(rem, c.counts)) continue;
            stack_.push_back(list[i]);
            search(pos, i, rem - c.counts, covPts + c.points, covCards + c.cards, addMeld(flags, c.meld),
                   openPts - c.points, openCards - c.cards);
            stack_.pop_back();
        }
    }
    // The cards no group from the next position on holds are out of reach.
    for (int k : dropped_[static_cast<size_t>(pos)]) {
        openPts -= field(rem, k) * kinds_[static_cast<size_t>(k)].points;
        openCards -= field(rem, k);
    }
    search(pos + 1, 0, rem, covPts, covCards, flags, openPts, openCards);
}

SolvedGroup Solver::makeGroup(std::vector<int> cards) const {
    // Judged on the values with their joker flags settled (the kinds' own),
    // handed back as the caller's values.
    std::stable_sort(cards.begin(), cards.end(), [&](int a, int b) { return groupOrderLess(valueOf(a), valueOf(b)); });
    Cards settled;
    SolvedGroup g;
    for (int i : cards) {
        settled.push_back(refs_[static_cast<size_t>(kindOf_[static_cast<size_t>(i)])]);
        g.cards.push_back(hand_[static_cast<size_t>(i)]);
    }
    Classification cl = classify(settled, Variant::Human);
    g.meld = cl.meld;
    g.displayOrder = std::move(cl.displayOrder);
    g.points = cl.points;
    return g;
}

// Natural cards of card i's suit up to two ranks away (the Ace also next to
// the 2 and the 3) and of its rank, among the given cards.
int Solver::neighbours(int i, const std::vector<int>& among) const {
    const CardValue& c = valueOf(i);
    int n = 0;
    for (int j : among) {
        const CardValue& o = valueOf(j);
        if (j == i || o.isJoker()) continue;
        if (o.suit != c.suit) {
            if (o.rank == c.rank) ++n;
            continue;
        }
        const int d = std::abs(o.rank - c.rank);
        if ((d >= 1 && d <= 2) || (c.rank == 14 && o.rank <= 3) || (o.rank == 14 && c.rank <= 3)) ++n;
    }
    return n;
}

// The card to throw out of `from`: the most points (so a natural before a
// joker), then the fewest neighbours among `context`, then the last in
// group order.
int Solver::pickThrow(const std::vector<int>& from, const std::vector<int>& context) const {
    int best = -1, bestPts = -1, bestNb = 0;
    for (int i : from) {
        const int p = pointsOf(i);
        const int nb = neighbours(i, context);
        if (p > bestPts || (p == bestPts && nb < bestNb) ||
            (p == bestPts && nb == bestNb && !groupOrderLess(valueOf(i), valueOf(best)))) {
            best = i;
            bestPts = p;
            bestNb = nb;
        }
    }
    return best;
}

HandSolution Solver::run() {
    HandSolution s;
    if (kinds_.size() > static_cast<size_t>(kMaxKinds) || totalCards_ > kMaxCards) {
        s.deadwood = hand_;
        sortGroupOrder(s.deadwood);
        s.points = std::min(totalPoints_, kMaxPoints);
        return s;
    }
    const Counts all = allCards();
    stack_.clear();
    meldedPhase_ = true;
    best_ = -1;
    int openPts = 0, openCards = 0;
    for (size_t k = 0; k < kinds_.size(); ++k) {
        const int n = field(all & coverable_[0], static_cast<int>(k));
        openPts += n * kinds_[k].points;
        openCards += n;
    }
    if (canStillMeld(0, all, 0)) search(0, 0, all, 0, 0, 0, openPts, openCards);
    if (best_ < 0) {
        meldedPhase_ = false;
        visited_.clear();
        search(0, 0, all, 0, 0, 0, openPts, openCards);
    }
    return answer();
}

HandSolution Solver::answer() const {
    HandSolution s;
    s.solved = true;
    s.requiredMelding = meldedPhase_;

    // Hand the copies of each kind out to the chosen groups, the rest to deadwood.
    std::vector<size_t> nextCopy(kinds_.size(), 0);
    auto take = [&](size_t k) { return kinds_[k].cards[nextCopy[k]++]; };
    std::vector<std::vector<int>> groups;
    for (int c : bestStack_) {
        std::vector<int> g;
        for (size_t k = 0; k < kinds_.size(); ++k)
            for (int n = field(cands_[static_cast<size_t>(c)].counts, static_cast<int>(k)); n > 0; --n)
                g.push_back(take(k));
        groups.push_back(std::move(g));
    }
    std::vector<int> dead;
    for (size_t k = 0; k < kinds_.size(); ++k)
        while (nextCopy[k] < kinds_[k].cards.size()) dead.push_back(take(k));

    int thrown = -1;
    if (throw_ && meldedPhase_) {
        thrown = pickThrow(dead, dead);
    } else if (throw_) {
        // Without the required melding every card counts: throw one of the
        // most points, from deadwood when there is one, else out of a meld,
        // one whose other cards stay a meld when there is such.
        int top = -1;
        for (int i = 0; i < totalCards_; ++i) top = std::max(top, pointsOf(i));
        std::vector<int> tops;
        for (int i : dead)
            if (pointsOf(i) == top) tops.push_back(i);
        if (!tops.empty()) {
            thrown = pickThrow(tops, dead);
        } else {
            bool kept = false;
            for (const auto& g : groups) {
                for (int i : g) {
                    if (pointsOf(i) != top) continue;
                    std::vector<int> rest = g;
                    rest.erase(std::find(rest.begin(), rest.end(), i));
                    const bool stays = isMeld(makeGroup(rest).meld);
                    if (thrown < 0 || stays) thrown = i;
                    if (stays) {
                        kept = true;
                        break;
                    }
                }
                if (kept) break;
            }
        }
    }
    if (thrown >= 0) {
        s.discard = hand_[static_cast<size_t>(thrown)];
        dead.erase(std::remove(dead.begin(), dead.end(), thrown), dead.end());
        for (auto& g : groups) g.erase(std::remove(g.begin(), g.end(), thrown), g.end());
    }

    for (const auto& g : groups) {
        SolvedGroup sg = makeGroup(g);
        if (isMeld(sg.meld))
            s.melds.push_back(std::move(sg));
        else
            dead.insert(dead.end(), g.begin(), g.end());
    }
    std::stable_sort(s.melds.begin(), s.melds.end(), [](const SolvedGroup& a, const SolvedGroup& b) {
        if (a.meld != b.meld) return static_cast<int>(a.meld) < static_cast<int>(b.meld);
        return groupOrderLess(*a.cards.front(), *b.cards.front());
    });
    std::stable_sort(dead.begin(), dead.end(), [&](int a, int b) { return groupOrderLess(valueOf(a), valueOf(b)); });
    int deadPts = 0;
    for (int i : dead) {
        s.deadwood.push_back(hand_[static_cast<size_t>(i)]);
        deadPts += pointsOf(i);
    }
    s.deadwoodPoints = deadPts;
    const int pts = s.requiredMelding ? deadPts : totalPoints_ - (thrown >= 0 ? pointsOf(thrown) : 0);
    s.points = std::min(pts, kMaxPoints);
    s.declarable = s.requiredMelding && (throw_ ? s.deadwood.empty() : pts == 0);
    return s;
}

}  // namespace

HandSolution solveHand(const Cards& hand, int wildRank, Throw mode) {
    Solver solver(hand, wildRank, mode == Throw::Best);
    return solver.run();
}

}  // namespace meld
