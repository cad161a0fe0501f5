// The hand solver against a search over every partition of small hands, and
// its answers on hands worked out by hand.
#include "core/Enums.h"
#include "rules/HandSolver.h"

#include <gtest/gtest.h>

#include <bit>
#include <random>
#include <sstream>

#include "engine/Log.h"
#include "human/HandSolverSupport.h"
#include "human/SolveCommand.h"
#include "rules/CardText.h"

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
        // Two hands in three from a pool of two suits in a window of five
        // ranks (Ace-low and Ace-high windows included) with two printed
        // jokers, so that the required melding, twins and competing groups
        // are common.
        const Cards hand = i % 3 == 0 ? shoeHand(rng, n, wild) : richHand(rng, n, wild, 2, 5, 2);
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

namespace {

Cards parse(const std::string& text, int wildRank) {
    Cards out;
    std::istringstream in(text);
    std::string w;
    while (in >> w) {
        auto c = parseCard(w);
        if (!c) {
            ADD_FAILURE() << "bad card " << w;
            continue;
        }
        if (wildRank && (*c)->rank == wildRank) (*c)->setJoker(true);
        out.push_back(*c);
    }
    return out;
}

struct Worked {
    const char* name;
    const char* hand;
    int wildRank;
    Throw mode;
    int points;
    bool melded;
    std::vector<std::string> melds;  // each "Meld cards in group order"
    const char* thrown;              // "" when none
};

std::string shown(const meld::SolvedGroup& g) { return std::string(meldName(g.meld)) + " " + text(g.cards); }

const std::vector<Worked> kWorked = {
    {"every card in a meld", "3H 4H 5H 7S 8S 9S KC KD KH 2D 3D 4D 5D", 0, Throw::None, 0, true,
     {"PrimeRun 2D 3D 4D 5D", "PrimeRun 3H 4H 5H", "PrimeRun 7S 8S 9S", "Set KC KD KH"}, ""},
    {"the drawn card that fits nowhere is thrown", "3H 4H 5H 7S 8S 9S KC KD KH 2D 3D 4D 5D QS", 0, Throw::Best, 0,
     true, {"PrimeRun 2D 3D 4D 5D", "PrimeRun 3H 4H 5H", "PrimeRun 7S 8S 9S", "Set KC KD KH"}, "QS"},
    {"three jokers alone are the second sequence", "3H 4H 5H PJ PJ PJ", 0, Throw::None, 0, true,
     {"PrimeRun 3H 4H 5H", "SecondRun PJ PJ PJ"}, ""},
    {"a wild joker in its own place keeps the run pure", "5S 6S 7S 9H 10H PJ KD", 6, Throw::None, 10, true,
     {"PrimeRun 5S 6S* 7S", "SecondRun PJ 9H 10H"}, ""},
    {"the Ace below the 2", "AC 2C 3C 5D 6D PJ 9S", 0, Throw::None, 9, true, {"PrimeRun 2C 3C AC", "SecondRun PJ 5D 6D"}, ""},
    {"of twins one is left out", "7D 7D 8D 9D 4S 5S 6S", 0, Throw::None, 7, true, {"PrimeRun 7D 8D 9D", "PrimeRun 4S 5S 6S"}, ""},
    {"a spare joker joins a meld", "3H 4H 5H 7S 8S 9S KC KD KH PJ", 0, Throw::None, 0, true,
     {"PrimeRun 3H 4H 5H", "PrimeRun 7S 8S 9S", "Set PJ KC KD KH"}, ""},
    {"without a second sequence every card counts, capped", "5S 6S 7S 5H 5D 5C KH QC 2D 9C 4H 8D JS", 0, Throw::None,
     80, false, {"PrimeRun 5S 6S 7S", "Set 5C 5D 5H"}, ""},
    {"without the melding the thrown card is one of the most points", "2C 3C 4C 9D 7H 7S 5D 6H 8S 3D 4H 10S KD JD", 0,
     Throw::Best, 78, false, {"PrimeRun 2C 3C 4C"}, "10S"},
};

TEST(HandSolverTest, ArrangementsWorkedOutByHand) {
    eng::Log::setEnabled(false);
    for (const Worked& w : kWorked) {
        SCOPED_TRACE(w.name);
        const Cards hand = parse(w.hand, w.wildRank);
        const meld::HandSolution s = meld::solveHand(hand, w.wildRank, w.mode);
        EXPECT_TRUE(validSolution(hand, w.mode == Throw::Best, s));
        EXPECT_EQ(s.points, w.points) << describe(s);
        EXPECT_EQ(s.requiredMelding, w.melded) << describe(s);
        std::vector<std::string> melds;
        for (const auto& g : s.melds) melds.push_back(shown(g));
        std::sort(melds.begin(), melds.end());
        std::vector<std::string> want = w.melds;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(melds, want) << describe(s);
        EXPECT_EQ(s.discard ? cardToString(*s.discard) : "", w.thrown);
    }
}

TEST(HandSolverTest, TheWildRankMakesJokersOfCardsNotYetMarked) {
    // The caller's values keep their flags; the solver judges 9C as a joker.
    const Cards hand = parse("4H 5H 6H 9C 7S 8S 2D", 0);
    const meld::HandSolution s = meld::solveHand(hand, 9, Throw::None);
    EXPECT_TRUE(s.requiredMelding) << describe(s);
    EXPECT_EQ(s.points, 2);
    EXPECT_FALSE(hand[3]->isJoker());
}

TEST(HandSolverTest, AHandLargerThanAnyTurnIsNotSolved) {
    const Cards hand = parse("2C 3C 4C 5C 6C 7C 8C 9C 10C JC QC KC AC 2D 3D", 0);
    const meld::HandSolution s = meld::solveHand(hand, 0, Throw::None);
    EXPECT_FALSE(s.solved);
    EXPECT_EQ(s.deadwood.size(), hand.size());
    EXPECT_EQ(s.points, 80);
}

}  // namespace

namespace {

struct Outcome {
    int status;
    std::string out, err;
};

Outcome solveCommand(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int rc = meld::inspectSolve(args, out, err);
    return {rc, out.str(), err.str()};
}

TEST(SolveCommandTest, PrintsTheArrangementAndTheCardToThrowAsJson) {
    eng::Log::setEnabled(false);
    Outcome r = solveCommand({"--joker", "5", "2C", "3C", "4C", "7H", "8H", "9H", "KS", "KD", "KH", "5S", "PJ", "10D", "JD", "QS"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "{\"points\":0,\"requiredMelding\":true,\"declarable\":true,\"discard\":\"QS\",\"groups\":["
              "{\"cards\":[\"2C\",\"3C\",\"4C\"],\"meld\":\"PrimeRun\",\"points\":9},"
              "{\"cards\":[\"7H\",\"8H\",\"9H\"],\"meld\":\"PrimeRun\",\"points\":24},"
              "{\"cards\":[\"10D\",\"JD\",\"PJ\",\"KD\"],\"meld\":\"SecondRun\",\"points\":30},"
              "{\"cards\":[\"KH\",\"5S*\",\"KS\"],\"meld\":\"Set\",\"points\":20}],\"deadwood\":[]}\n");
    // Thirteen cards: no card to throw; groups in display order (the Ace first).
    r = solveCommand({"AC", "2C", "3C", "5D", "6D", "PJ", "9S"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "{\"points\":9,\"requiredMelding\":true,\"declarable\":false,\"discard\":null,\"groups\":["
              "{\"cards\":[\"AC\",\"2C\",\"3C\"],\"meld\":\"PrimeRun\",\"points\":15},"
              "{\"cards\":[\"5D\",\"6D\",\"PJ\"],\"meld\":\"SecondRun\",\"points\":11}],\"deadwood\":[\"9S\"]}\n");
}

TEST(SolveCommandTest, RefusesBadCommandLines) {
    const std::vector<std::string> fifteen = {"2C", "3C", "4C", "5C", "6C", "7C", "8C", "9C",
                                              "10C", "JC", "QC", "KC", "AC", "2D", "3D"};
    for (const auto& args : std::vector<std::vector<std::string>>{
             {}, {"1X"}, {"--joker"}, {"--joker", "1", "5S"}, fifteen, {"5S", "5S", "5S"}}) {
        Outcome r = solveCommand(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("rummy-cards: ", 0), 0u) << r.err;
    }
}

}  // namespace
