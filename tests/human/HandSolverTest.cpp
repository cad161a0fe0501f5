// The hand solver against a search over every partition of small hands, and
// its answers on hands worked out by hand.
#include "human/HandSolver.h"

#include <gtest/gtest.h>

#include <bit>
#include <random>

#include "engine/Log.h"
#include "human/HandSolverSupport.h"
#include "table/CardText.h"

using meld::Cards;
using meld::Throw;
using Meld = Enums::Meld;
using namespace solvertest;

namespace {

// The best any arrangement can do, found by trying them all: points before
// the cap, whether the required melding is reached, and then the cards left
// out of melds.
struct Optimum {
    int points = 1 << 20;
    bool melded = false;
    int unmelded = 0;
    bool betterThan(const Optimum& o) const {
        if (points != o.points) return points < o.points;
        if (melded != o.melded) return melded;
        return melded && unmelded < o.unmelded;
    }
};

// Every partition of the cards into groups (each card joins a group opened
// before it or opens a new one), each group judged by the rules once per
// subset. With a card to throw, every group of one card in a partition is
// in turn the thrown card and the rest the arrangement: that pairs every
// thrown card with every partition of the other cards exactly once.
class Partitions {
public:
    Partitions(const Cards& cards, bool withThrow) : n_(static_cast<int>(cards.size())), throw_(withThrow) {
        const int subsets = 1 << n_;
        info_.resize(static_cast<size_t>(subsets));
        for (int m = 1; m < subsets; ++m) {
            Cards g;
            for (int i = 0; i < n_; ++i)
                if (m >> i & 1) g.push_back(cards[static_cast<size_t>(i)]);
            meld::sortGroupOrder(g);
            const Meld k = meld::classify(g, meld::Variant::Human).meld;
            Block& b = info_[static_cast<size_t>(m)];
            b.pure = k == Meld::PrimeRun;
            b.run = k == Meld::PrimeRun || k == Meld::SecondRun;
            b.points = meld::CountPoints(g);
            b.deadPoints = meld::isMeld(k) ? 0 : b.points;
            b.unmelded = meld::isMeld(k) ? 0 : static_cast<int>(g.size());
        }
    }

    Optimum best() {
        best_ = Optimum{};
        place(0, 0);
        return best_;
    }

private:
    struct Block {
        bool pure = false, run = false;
        int points = 0, deadPoints = 0, unmelded = 0;
    };
    struct Sums {
        int pures = 0, runs = 0, points = 0, deadPoints = 0, unmelded = 0;
        void add(const Block& b, int sign) {
            pures += sign * b.pure;
            runs += sign * b.run;
            points += sign * b.points;
            deadPoints += sign * b.deadPoints;
            unmelded += sign * b.unmelded;
        }
    };

    void place(int i, int open) {
        if (i == n_) {
            score(open);
            return;
        }
        for (int b = 0; b <= open; ++b) {
            if (b == open) blocks_[b] = 0;
            blocks_[b] |= 1 << i;
            place(i + 1, b == open ? open + 1 : open);
            blocks_[b] &= ~(1 << i);
        }
    }
    void consider(const Sums& s) {
        Optimum o;
        o.melded = s.pures >= 1 && s.runs >= 2;
        o.points = o.melded ? s.deadPoints : s.points;
        o.unmelded = s.unmelded;
        if (o.betterThan(best_)) best_ = o;
    }
    void score(int open) {
        Sums all;
        for (int b = 0; b < open; ++b) all.add(info_[static_cast<size_t>(blocks_[b])], 1);
        if (!throw_) {
            consider(all);
            return;
        }
        for (int b = 0; b < open; ++b) {
            if (std::popcount(static_cast<unsigned>(blocks_[b])) != 1) continue;
            Sums rest = all;
            rest.add(info_[static_cast<size_t>(blocks_[b])], -1);
            consider(rest);
        }
    }

    int n_;
    bool throw_;
    std::vector<Block> info_;
    int blocks_[16] = {};
    Optimum best_;
};

Optimum exhaustive(const Cards& hand, bool withThrow) { return Partitions(hand, withThrow).best(); }

// Hands rich in melds: two suits, a window of five ranks (Ace-low and
// Ace-high windows included), two copies of each card and two printed
// jokers, so twins, jokers and competing groups are common.
Cards denseHand(std::mt19937_64& rng, int n, int wildRank) {
    std::uniform_int_distribution<int> suitDist(1, 4), startDist(1, 10);
    const int s1 = suitDist(rng);
    int s2 = suitDist(rng);
    if (s2 == s1) s2 = s1 % 4 + 1;
    const int start = startDist(rng);  // 1: the window A, 2, 3, 4, 5
    std::vector<std::pair<int, int>> pool;
    for (int copy = 0; copy < 2; ++copy) {
        for (int suit : {s1, s2})
            for (int r = start; r < start + 5; ++r) pool.emplace_back(suit, r == 1 ? 14 : r);
        pool.emplace_back(0, 0);
    }
    std::shuffle(pool.begin(), pool.end(), rng);
    Cards hand;
    for (int i = 0; i < n; ++i) hand.push_back(card(pool[static_cast<size_t>(i)].first, pool[static_cast<size_t>(i)].second, wildRank));
    return hand;
}

TEST(HandSolverTest, MatchesASearchOverEveryPartitionOfSmallHands) {
    eng::Log::setEnabled(false);
    std::mt19937_64 rng(20240614);
    std::uniform_int_distribution<int> wildDist(0, 14);
    int melded = 0;
    for (int i = 0; i < 3000; ++i) {
        const int n = 7 + i % 4;
        const bool withThrow = (i / 4) % 2 == 1;
        int wild = wildDist(rng);
        if (wild == 1) wild = 0;  // no rank cut yet
        const Cards hand = i % 3 == 0 ? shoeHand(rng, n, wild) : denseHand(rng, n, wild);
        const meld::HandSolution s = meld::solveHand(hand, wild, withThrow ? Throw::Best : Throw::None);
        ASSERT_TRUE(validSolution(hand, withThrow, s)) << "hand " << i;
        const Optimum o = exhaustive(hand, withThrow);
        ASSERT_EQ(s.points, std::min(o.points, meld::kMaxPoints)) << "hand " << i << ": " << text(hand) << "\n  " << describe(s);
        ASSERT_EQ(s.requiredMelding, o.melded) << "hand " << i << ": " << text(hand) << "\n  " << describe(s);
        if (o.melded) {
            ++melded;
            ASSERT_EQ(static_cast<int>(s.deadwood.size()), o.unmelded)
                << "hand " << i << ": " << text(hand) << "\n  " << describe(s);
        }
    }
    // The comparison is only as strong as the hands that reach the melding.
    EXPECT_GT(melded, 600);
}

}  // namespace
