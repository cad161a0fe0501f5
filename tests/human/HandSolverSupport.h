#pragma once
// Checks shared by the solver's tests: a solution is a valid arrangement of
// its hand, and hands of random cards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/Enums.h"
#include "rules/CardText.h"
#include "rules/HandSolver.h"
#include "rules/MeldRules.h"

namespace solvertest {

// A value as the deal makes it: printed jokers and cards of the wild rank
// carry the joker flag.
inline CardValueRef card(int suit, int rank, int wildRank) {
    CardValueRef c = makeCard(suit, rank);
    c->setJoker(suit == 0 || (wildRank != 0 && rank == wildRank));
    return c;
}

// n cards from a shoe of two decks and four printed jokers.
inline meld::Cards shoeHand(std::mt19937_64& rng, int n, int wildRank) {
    std::vector<std::pair<int, int>> shoe;
    for (int deck = 0; deck < 2; ++deck) {
        for (int suit = 1; suit <= 4; ++suit)
            for (int rank = 2; rank <= 14; ++rank) shoe.emplace_back(suit, rank);
        shoe.emplace_back(0, 0);
        shoe.emplace_back(0, 0);
    }
    std::shuffle(shoe.begin(), shoe.end(), rng);
    meld::Cards hand;
    for (int i = 0; i < n; ++i) hand.push_back(card(shoe[static_cast<size_t>(i)].first, shoe[static_cast<size_t>(i)].second, wildRank));
    return hand;
}

// n cards from a pool rich in melds: two copies of every card of `suits`
// random suits in a window of `width` ranks (starting at the Ace below the 2
// or higher), and `jokers` printed jokers; twins, jokers and competing
// groups are common.
inline meld::Cards richHand(std::mt19937_64& rng, int n, int wildRank, int suits, int width, int jokers) {
    std::vector<int> order = {1, 2, 3, 4};
    std::shuffle(order.begin(), order.end(), rng);
    std::uniform_int_distribution<int> startDist(1, 15 - width);
    const int start = startDist(rng);  // 1: the window starts with the Ace
    std::vector<std::pair<int, int>> pool;
    for (int copy = 0; copy < 2; ++copy)
        for (int s = 0; s < suits; ++s)
            for (int r = start; r < start + width; ++r) pool.emplace_back(order[static_cast<size_t>(s)], r == 1 ? 14 : r);
    for (int j = 0; j < jokers; ++j) pool.emplace_back(0, 0);
    std::shuffle(pool.begin(), pool.end(), rng);
    meld::Cards hand;
    for (int i = 0; i < n && i < static_cast<int>(pool.size()); ++i)
        hand.push_back(card(pool[static_cast<size_t>(i)].first, pool[static_cast<size_t>(i)].second, wildRank));
    return hand;
}

inline std::string text(const meld::Cards& cards) { return cardsToString(cards); }

inline std::string describe(const meld::HandSolution& s) {
    std::string out = "points " + std::to_string(s.points) + (s.requiredMelding ? " melded" : "") + ":";
    for (const auto& g : s.melds) out += std::string(" [") + meldName(g.meld) + " " + text(g.cards) + "]";
    out += " deadwood [" + text(s.deadwood) + "]";
    if (s.discard) out += " throw " + cardToString(*s.discard);
    return out;
}

// Every card of the hand exactly once (melds, deadwood, thrown card), every
// meld judged so by the rules, and the points, melding and declarability as
// the hand counts them from these groups.
inline ::testing::AssertionResult validSolution(const meld::Cards& hand, bool withThrow, const meld::HandSolution& s) {
    auto fail = [&](const std::string& why) {
        return ::testing::AssertionFailure() << why << "\n  hand " << text(hand) << "\n  " << describe(s);
    };
    if (!s.solved) return fail("not solved");
    std::vector<const CardValue*> seen;
    for (const auto& g : s.melds)
        for (const auto& c : g.cards) seen.push_back(c.get());
    for (const auto& c : s.deadwood) seen.push_back(c.get());
    if (s.discard) seen.push_back(s.discard.get());
    std::vector<const CardValue*> want;
    for (const auto& c : hand) want.push_back(c.get());
    std::sort(seen.begin(), seen.end());
    std::sort(want.begin(), want.end());
    if (seen != want) return fail("the solution does not hold the hand's cards exactly once");
    if (withThrow != (s.discard != nullptr) && !hand.empty()) return fail("the thrown card is wrong");

    bool pure = false;
    int runs = 0, meldPoints = 0;
    for (const auto& g : s.melds) {
        meld::Cards sorted = g.cards;
        meld::sortGroupOrder(sorted);
        const Enums::Meld m = meld::classify(sorted, meld::Variant::Human).meld;
        if (m != g.meld || !meld::isMeld(m)) return fail(std::string("a group judged ") + meldName(m));
        pure = pure || m == Enums::Meld::PrimeRun;
        if (m == Enums::Meld::PrimeRun || m == Enums::Meld::SecondRun) ++runs;
        meldPoints += meld::CountPoints(sorted);
    }
    const int deadPoints = meld::CountPoints(s.deadwood);
    const bool melded = pure && runs >= 2;
    const int points = std::min(melded ? deadPoints : deadPoints + meldPoints, meld::kMaxPoints);
    if (melded != s.requiredMelding) return fail("the required melding is misreported");
    if (points != s.points) return fail("the groups count " + std::to_string(points) + " points");
    if (deadPoints != s.deadwoodPoints) return fail("the deadwood counts " + std::to_string(deadPoints) + " points");
    const bool declarable = melded && (withThrow ? s.deadwood.empty() : points == 0);
    if (declarable != s.declarable) return fail("declarable is misreported");
    return ::testing::AssertionSuccess();
}

}  // namespace solvertest
