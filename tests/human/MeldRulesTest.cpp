#include "core/Enums.h"
#include "rules/MeldRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Random.h"
#include "rules/CardText.h"

using meld::Cards;
using meld::Variant;
using Meld = Enums::Meld;

namespace {

// Parses the notation; cards of wildRank are marked as jokers, as the cut does.
Cards parse(const std::vector<std::string>& names, int wildRank = 0) {
    Cards out;
    for (const auto& n : names) {
        auto cv = parseCard(n);
        EXPECT_TRUE(cv.has_value()) << n;
        if (!cv) continue;
        if (wildRank != 0 && (*cv)->rank == wildRank) (*cv)->setJoker(true);
        out.push_back(*cv);
    }
    return out;
}

// Cards as the group holds them: sorted into group order.
Cards group(const std::vector<std::string>& names, int wildRank = 0) {
    Cards g = parse(names, wildRank);
    meld::sortGroupOrder(g);
    return g;
}

std::vector<std::string> shown(const Cards& g, const std::vector<int>& order) {
    std::vector<std::string> out;
    for (int i : order) out.push_back(cardToString(*g.at(static_cast<size_t>(i))));
    return out;
}

enum class Who { Human, Bot, Both };

struct Case {
    const char* name;
    std::vector<std::string> cards;  // any order: sorted before classifying
    int wildRank;                     // 0: no wild rank cut
    Who who;
    Meld meld;
    int points;
    std::vector<std::string> display;  // display positions, first to last
};

const std::vector<Case> kCases = {
    // Pure sequences.
    {"run 3-4-5", {"5H", "3H", "4H"}, 0, Who::Both, Meld::PrimeRun, 12, {"3H", "4H", "5H"}},
    {"run Q-K-A", {"AC", "KC", "QC"}, 0, Who::Both, Meld::PrimeRun, 30, {"QC", "KC", "AC"}},
    {"run A-2-3 shows the Ace first", {"3C", "AC", "2C"}, 0, Who::Both, Meld::PrimeRun, 15, {"AC", "2C", "3C"}},
    {"wild joker in its natural place stays pure", {"7S", "6S", "5S"}, 6, Who::Both, Meld::PrimeRun, 12,
     {"5S", "6S*", "7S"}},
    {"long run 10 to Ace", {"10S", "JS", "QS", "KS", "AS"}, 0, Who::Both, Meld::PrimeRun, 50,
     {"10S", "JS", "QS", "KS", "AS"}},
    {"whole suit 2 to Ace", {"2D", "3D", "4D", "5D", "6D", "7D", "8D", "9D", "10D", "JD", "QD", "KD", "AD"}, 0,
     Who::Both, Meld::PrimeRun, 94,
     {"2D", "3D", "4D", "5D", "6D", "7D", "8D", "9D", "10D", "JD", "QD", "KD", "AD"}},

    // No wrap-around; the Ace-high walk still moved the Ace to the front.
    {"K-A-2 is deadwood", {"KC", "AC", "2C"}, 0, Who::Both, Meld::DeadWood, 22, {"AC", "2C", "KC"}},
    {"natural run with a stray card", {"3H", "4H", "5H", "9S"}, 0, Who::Both, Meld::DeadWood, 21,
     {"3H", "4H", "5H", "9S"}},

    // Sequences with jokers.
    {"5-joker-7", {"7S", "PJ", "5S"}, 0, Who::Both, Meld::SecondRun, 12, {"5S", "PJ", "7S"}},
    {"K with two jokers targets Q-K-A", {"PJ", "KS", "PJ"}, 0, Who::Both, Meld::SecondRun, 10,
     {"PJ", "KS", "PJ"}},
    {"Q-K with two jokers targets J-Q-K-A", {"KS", "QS", "PJ", "PJ"}, 0, Who::Both, Meld::SecondRun, 20,
     {"PJ", "QS", "KS", "PJ"}},
    {"J-K with two jokers", {"JS", "PJ", "KS", "PJ"}, 0, Who::Both, Meld::SecondRun, 20,
     {"JS", "PJ", "KS", "PJ"}},
    {"two printed jokers fill two gaps in place", {"PJ", "8S", "PJ", "5S"}, 0, Who::Both, Meld::SecondRun, 13,
     {"5S", "PJ", "PJ", "8S"}},
    {"wild jokers of lower suits fill gaps", {"5S", "8S", "9H", "9D"}, 9, Who::Both, Meld::SecondRun, 13,
     {"5S", "9D*", "9H*", "8S"}},
    {"four jokers and one card", {"PJ", "PJ", "7C", "PJ", "PJ"}, 0, Who::Both, Meld::SecondRun, 7,
     {"7C", "PJ", "PJ", "PJ", "PJ"}},
    {"too many gaps", {"5S", "9S", "PJ"}, 0, Who::Both, Meld::DeadWood, 14, {"PJ", "5S", "9S"}},
    {"Ace-low with the joker as the 4 missing entry", {"AH", "2H", "3H", "PJ", "5H"}, 0, Who::Both,
     Meld::SecondRun, 20, {"AH", "2H", "3H", "PJ", "5H"}},
    {"A-2-3 and one joker: complete Ace-low run, joker shown first", {"2C", "PJ", "AC", "3C"}, 0, Who::Both,
     Meld::SecondRun, 15, {"PJ", "AC", "2C", "3C"}},
    {"A-2 with two jokers: the spare joker goes last", {"PJ", "AC", "PJ", "2C"}, 0, Who::Both, Meld::SecondRun,
     12, {"AC", "2C", "PJ", "PJ"}},
    // A sequence holds one suit: a card of another suit is never covered by
    // the Ace-low run's spare joker. (The Ace move of the walk still shows
    // the last natural card first.)
    {"Ace-low with a 9 of Spade is deadwood", {"AC", "2C", "3C", "9S", "PJ"}, 0, Who::Both, Meld::DeadWood, 24,
     {"9S", "PJ", "2C", "3C", "AC"}},
    {"A-2 of Club, 9 of Spade and a joker is deadwood", {"AC", "2C", "9S", "PJ"}, 0, Who::Both, Meld::DeadWood,
     21, {"9S", "PJ", "2C", "AC"}},
    {"off-suit card with wild jokers is deadwood", {"AD", "2D", "KS", "5C"}, 5, Who::Both, Meld::DeadWood, 22,
     {"KS", "5C*", "2D", "AD"}},

    // The Ace goes high or low, whichever window holds the cards; a run that
    // only fits with the Ace high is shown upwards to the Ace.
    {"9 to Ace with four jokers", {"AH", "9H", "PJ", "PJ", "PJ", "PJ"}, 0, Who::Both, Meld::SecondRun, 19,
     {"9H", "PJ", "PJ", "PJ", "PJ", "AH"}},
    {"8 to Ace with wild jokers", {"AS", "8S", "9S", "3C", "3D", "3H", "3S"}, 3, Who::Both, Meld::SecondRun, 27,
     {"8S", "9S", "3C*", "3D*", "3H*", "3S*", "AS"}},
    {"9 to Ace with a joker below the 9", {"AH", "9H", "PJ", "PJ", "PJ", "PJ", "5C"}, 5, Who::Both,
     Meld::SecondRun, 19, {"PJ", "9H", "PJ", "PJ", "PJ", "5C*", "AH"}},
    {"A to 10 with seven jokers", {"AC", "2C", "10C", "PJ", "PJ", "PJ", "PJ", "4D", "4H", "4S"}, 4, Who::Both,
     Meld::SecondRun, 22, {"AC", "2C", "PJ", "PJ", "PJ", "PJ", "4D*", "4H*", "4S*", "10C"}},
    {"9 to Ace without enough jokers", {"AH", "9H", "PJ", "PJ", "PJ"}, 0, Who::Both, Meld::DeadWood, 19,
     {"AH", "PJ", "PJ", "PJ", "9H"}},
    {"A to 10 without enough jokers", {"AC", "2C", "10C", "PJ", "PJ", "PJ", "PJ", "4D", "4H"}, 4, Who::Both,
     Meld::DeadWood, 22, {"AC", "PJ", "PJ", "PJ", "PJ", "2C", "10C", "4D*", "4H*"}},
    // No run is longer than the thirteen ranks of a suit.
    {"whole suit and a joker", {"2D", "3D", "4D", "5D", "6D", "7D", "8D", "9D", "10D", "JD", "QD", "KD", "AD", "PJ"},
     0, Who::Both, Meld::DeadWood, 94,
     {"AD", "PJ", "2D", "3D", "4D", "5D", "6D", "7D", "8D", "9D", "10D", "JD", "QD", "KD"}},

    // The Ace move at the head of the target run: the bot skips it when the
    // first natural card is above 9.
    {"Q-K-A with a joker (human)", {"QC", "KC", "AC", "PJ"}, 0, Who::Human, Meld::SecondRun, 30,
     {"AC", "QC", "KC", "PJ"}},
    {"Q-K-A with a joker (bot)", {"QC", "KC", "AC", "PJ"}, 0, Who::Bot, Meld::SecondRun, 30,
     {"QC", "KC", "AC", "PJ"}},
    {"Q-joker-A (human)", {"AC", "PJ", "QC"}, 0, Who::Human, Meld::SecondRun, 20, {"AC", "PJ", "QC"}},
    {"Q-joker-A (bot)", {"AC", "PJ", "QC"}, 0, Who::Bot, Meld::SecondRun, 20, {"QC", "PJ", "AC"}},
    {"Q-joker-A with a wild joker (bot)", {"AC", "4D", "QC"}, 4, Who::Bot, Meld::SecondRun, 20,
     {"QC", "4D*", "AC"}},

    // All jokers: always a run, never a set.
    {"three printed jokers", {"PJ", "PJ", "PJ"}, 0, Who::Both, Meld::SecondRun, 0, {"PJ", "PJ", "PJ"}},
    {"three wild jokers of different suits", {"5S", "5C", "5H"}, 5, Who::Both, Meld::SecondRun, 0,
     {"5C*", "5H*", "5S*"}},
    {"printed and wild jokers", {"9D", "PJ", "9C", "PJ"}, 9, Who::Both, Meld::SecondRun, 0,
     {"PJ", "PJ", "9C*", "9D*"}},

    // Sets.
    {"natural set", {"5S", "5H", "5D"}, 0, Who::Both, Meld::Set, 15, {"5D", "5H", "5S"}},
    {"four-suit set", {"KS", "KH", "KD", "KC"}, 0, Who::Both, Meld::Set, 40, {"KC", "KD", "KH", "KS"}},
    {"set with twins is deadwood", {"5S", "5H", "5D", "5S"}, 0, Who::Both, Meld::DeadWood, 20,
     {"5D", "5H", "5S", "5S"}},
    {"set with two jokers", {"5H", "PJ", "5S", "PJ"}, 0, Who::Both, Meld::Set, 10, {"PJ", "PJ", "5H", "5S"}},
    {"set with a wild joker", {"7C", "5H", "7D"}, 5, Who::Both, Meld::Set, 14, {"7C", "7D", "5H*"}},
    {"set with four jokers: no upper limit", {"5H", "5S", "PJ", "PJ", "PJ", "PJ"}, 0, Who::Both, Meld::Set, 10,
     {"PJ", "PJ", "PJ", "PJ", "5H", "5S"}},
    {"twin with one joker", {"5S", "PJ", "5S"}, 0, Who::Both, Meld::DeadWood, 10, {"PJ", "5S", "5S"}},

    // Twins in runs.
    {"twin in a natural run", {"5S", "5S", "6S", "7S"}, 0, Who::Both, Meld::DeadWood, 23,
     {"5S", "5S", "6S", "7S"}},
    {"twin in a run with a joker", {"5S", "6S", "6S", "PJ"}, 0, Who::Both, Meld::DeadWood, 17,
     {"PJ", "5S", "6S", "6S"}},

    // Small groups and points.
    {"two cards", {"5S", "6S"}, 0, Who::Both, Meld::DeadWood, 11, {"5S", "6S"}},
    {"two jokers", {"PJ", "PJ"}, 0, Who::Both, Meld::DeadWood, 0, {"PJ", "PJ"}},
    {"one card", {"AS"}, 0, Who::Both, Meld::DeadWood, 10, {"AS"}},
    {"empty group", {}, 0, Who::Both, Meld::DeadWood, 0, {}},
    {"9H KH and a wild joker score 19", {"KH", "4C", "9H"}, 4, Who::Both, Meld::DeadWood, 19,
     {"4C*", "9H", "KH"}},
};

// Keeps the rules' info lines off the test output (captures still see them).
struct QuietLog {
    bool was = eng::Log::enabled();
    QuietLog() { eng::Log::setEnabled(false); }
    ~QuietLog() { eng::Log::setEnabled(was); }
};

std::string caseLabel(const Case& c, Variant v) {
    return std::string(c.name) + (v == Variant::Human ? " [human]" : " [bot]");
}

}  // namespace

TEST(MeldRules, ClassificationTable) {
    QuietLog quiet;
    for (const Case& c : kCases) {
        std::vector<Variant> variants;
        if (c.who != Who::Bot) variants.push_back(Variant::Human);
        if (c.who != Who::Human) variants.push_back(Variant::Bot);
        for (Variant v : variants) {
            SCOPED_TRACE(caseLabel(c, v));
            const Cards g = group(c.cards, c.wildRank);
            const auto result = meld::classify(g, v);
            EXPECT_STREQ(meldName(result.meld), meldName(c.meld));
            EXPECT_EQ(result.points, c.points);
            EXPECT_EQ(meld::CountPoints(g), c.points);
            EXPECT_EQ(shown(g, result.displayOrder), c.display);
            EXPECT_EQ(result.stripe, meld::stripeFor(c.meld));
        }
    }
}

TEST(MeldRules, StripesAndMeldNames) {
    EXPECT_EQ(meld::stripeFor(Meld::PrimeRun), (meld::Stripe{0.f, 1.f, 0.f, 1.f}));
    EXPECT_EQ(meld::stripeFor(Meld::SecondRun), (meld::Stripe{0.f, 1.f, 0.f, 180.f / 255.f}));
    EXPECT_EQ(meld::stripeFor(Meld::Set), meld::stripeFor(Meld::SecondRun));
    EXPECT_EQ(meld::stripeFor(Meld::DeadWood), (meld::Stripe{1.f, 1.f, 1.f, 1.f}));

    EXPECT_FALSE(meld::isMeld(Meld::None));
    EXPECT_TRUE(meld::isMeld(Meld::PrimeRun));
    EXPECT_TRUE(meld::isMeld(Meld::SecondRun));
    EXPECT_TRUE(meld::isMeld(Meld::Set));
    EXPECT_FALSE(meld::isMeld(Meld::DeadWood));
    EXPECT_TRUE(meld::isMeld(Meld::InitSeq));

    EXPECT_STREQ(meldName(Meld::None), "None");
    EXPECT_STREQ(meldName(Meld::SecondRun), "SecondRun");
    EXPECT_STREQ(meldName(Meld::InitSeq), "InitSeq");
}

TEST(MeldRules, JokerLogLineOnlyForHumanGapFilling) {
    QuietLog quiet;
    eng::LogCapture log;
    meld::classify(group({"5S", "PJ", "7S"}), Variant::Human);
    EXPECT_EQ(log.count("It Can Be Sequence With joker"), 1);

    log.clear();
    meld::classify(group({"5S", "PJ", "7S"}), Variant::Bot);
    meld::classify(group({"AC", "2C", "3C", "PJ"}), Variant::Human);  // complete run, no gap filled
    meld::classify(group({"PJ", "PJ", "PJ"}), Variant::Human);
    EXPECT_EQ(log.count("It Can Be Sequence With joker"), 0);
}

TEST(MeldRules, SortKeepsTwinsAdjacentAndPrintedJokersFirst) {
    Cards g = parse({"5S", "PJ", "3H", "5S", "9C", "PJ"}, 9);
    const CardValueRef firstTwin = g[0], secondTwin = g[3];
    meld::sortGroupOrder(g);
    EXPECT_EQ(cardsToString(g), "PJ PJ 9C* 3H 5S 5S");
    EXPECT_EQ(g[4], firstTwin);  // stable: twins keep their relative order
    EXPECT_EQ(g[5], secondTwin);

    // The holder overload sorts any item by its card.
    struct Holder { CardValueRef v; int id; };
    std::vector<Holder> hs{{g[5], 0}, {g[0], 1}, {g[3], 2}};
    meld::sortGroupOrder(hs, [](const Holder& h) -> const CardValue& { return *h.v; });
    EXPECT_EQ(hs[0].id, 1);
    EXPECT_EQ(hs[1].id, 2);
    EXPECT_EQ(hs[2].id, 0);
}

TEST(MeldRules, MinMaxLookups) {
    const Cards h = parse({"5H", "2C", "9H", "3H", "AS"});
    EXPECT_EQ(cardToString(*meld::GetMinCard(h)), "3H");  // of the first card's suit
    EXPECT_EQ(cardToString(*meld::GetMaxCard(h)), "9H");

    const Cards run = parse({"2C", "3C", "5C", "AC", "KH"});
    const CardValueRef ace = run[3];
    EXPECT_EQ(cardToString(*meld::GetMaxCardLessThan(run, *ace)), "5C");
    const Cards aceOnly = parse({"AC", "5H"});
    EXPECT_EQ(meld::GetMaxCardLessThan(aceOnly, *aceOnly[0]), aceOnly[0]);  // the first card itself

    const Cards empty;
    EXPECT_EQ(meld::GetMinCard(empty), nullptr);
    EXPECT_EQ(meld::GetMaxCard(empty), nullptr);
    EXPECT_EQ(meld::GetMaxCardLessThan(empty, *ace), nullptr);

    const Cards hand = parse({"5S", "5S", "6S"});
    EXPECT_TRUE(meld::hasThisCard(CardValue(4, 6), hand));
    EXPECT_FALSE(meld::hasThisCard(CardValue(3, 6), hand));
    EXPECT_TRUE(meld::hasDuplicateCards(CardValue(4, 5), hand));
    EXPECT_FALSE(meld::hasDuplicateCards(CardValue(4, 6), hand));

    const Cards mixed = group({"PJ", "4D", "9H", "4S"}, 4);
    EXPECT_EQ(meld::getJokersCount(mixed), 3);
    EXPECT_EQ(cardsToString(meld::getJokersCards(mixed)), "PJ 4D* 4S*");
    EXPECT_EQ(cardsToString(meld::getNonJokerCards(mixed)), "9H");
}

TEST(MeldRules, TargetRuns) {
    auto seq = [](const std::vector<std::string>& names, int n) {
        const Cards h = group(names);
        return cardsToString(meld::GetSeqFrom(meld::GetMinCard(h), meld::GetMaxCard(h), h, n));
    };
    EXPECT_EQ(seq({"5S", "7S"}, 3), "5S 6S 7S");
    EXPECT_EQ(seq({"5S", "7S"}, 5), "5S 6S 7S 8S 9S");
    EXPECT_EQ(seq({"5S", "9S"}, 3), "5S 6S 7S 8S 9S");   // never shorter than min..max
    EXPECT_EQ(seq({"KS"}, 3), "QS KS AS");              // past the Ace: extended downwards
    EXPECT_EQ(seq({"KS"}, 5), "10S JS QS KS AS");
    EXPECT_EQ(seq({"2C", "3C", "AC"}, 5), "AC 2C 3C 4C");  // Ace low: N - 1 entries
    EXPECT_EQ(seq({"2C", "5C", "AC"}, 3), "AC 2C 3C 4C 5C");
    EXPECT_EQ(seq({"QC", "AC"}, 4), "AC KC QC JC");     // Ace high: descending
    EXPECT_EQ(seq({"2C", "KC", "AC"}, 3), "AC KC QC JC 10C 9C 8C 7C 6C 5C 4C 3C 2C");
    EXPECT_EQ(seq({"AC"}, 3), "AC KC QC");
    // The other window when only that one holds the cards.
    EXPECT_EQ(seq({"9C", "AC"}, 6), "9C 10C JC QC KC AC");
    EXPECT_EQ(seq({"9C", "AC"}, 7), "8C 9C 10C JC QC KC AC");
    EXPECT_EQ(seq({"2C", "10C", "AC"}, 10), "AC 2C 3C 4C 5C 6C 7C 8C 9C 10C");

    // The Ace-low run starts with the group's own Ace.
    const Cards low = group({"2C", "AC"});
    EXPECT_EQ(meld::GetSeqFrom(low[0], low[1], low, 3).front(), low[1]);
    // Nothing for mismatched or missing ends.
    EXPECT_TRUE(meld::buildTargetRun(low[0], makeCard(3, 14), 3, nullptr).empty());
    EXPECT_TRUE(meld::buildTargetRun(nullptr, low[1], 3, nullptr).empty());
    // None of the run's own entries is a joker, even when the group's are.
    const Cards wild = group({"5S", "7S"}, 6);
    for (const auto& e : meld::GetSeqFrom(wild[0], wild[1], wild, 3)) EXPECT_FALSE(e->isJoker());
}

TEST(MeldRules, BotTargetRunDecidesAceOverTheNaturalCards) {
    // Naturals Q, A of Club: the decider is the Queen (Ace high), not the
    // printed joker that comes first in the group.
    const Cards g = group({"PJ", "QC", "AC"});
    const Cards h = meld::getNonJokerCards(g);
    const auto min = meld::GetMinCard(h), max = meld::GetMaxCard(h);
    EXPECT_EQ(cardsToString(meld::GetSeqFrom(min, max, h, 3)), "AC KC QC");
    EXPECT_EQ(cardsToString(meld::GetPossibleSeqFrom(min, max, g)), "AC KC QC");
    // A wild joker of a lower suit in front decides nothing either.
    const Cards w = group({"5C", "QH", "AH"}, 5);
    EXPECT_EQ(cardsToString(meld::GetPossibleSeqFrom(w[1], w[2], w)), "AH KH QH");

    // Without a joker in front the whole group decides like the naturals.
    const Cards k = group({"QC", "AC"});
    EXPECT_EQ(cardsToString(meld::GetPossibleSeqFrom(k[0], k[1], k)), "AC KC QC");
    EXPECT_TRUE(meld::GetPossibleSeqFrom(k[0], makeCard(3, 14), k).empty());
}

TEST(MeldRules, SetCardValues) {
    const Cards v = meld::getSetCardsValues(7);
    EXPECT_EQ(cardsToString(v), "7C 7D 7H 7S");
    for (const auto& c : v) EXPECT_FALSE(c->isJoker());
}

TEST(MeldRules, IndividualTestsAgreeWithTheTable) {
    // The tests behind CheckMeld, on groups where several of them apply.
    const Cards allJokers = group({"5C", "5H", "5S"}, 5);
    EXPECT_TRUE(meld::IsSet(allJokers));          // by their own values ...
    EXPECT_TRUE(meld::CanBeRun(allJokers, Variant::Human));  // ... but the run test comes first
    EXPECT_TRUE(meld::canBeSet(allJokers));

    const Cards aceLow = group({"AC", "2C", "3C"});
    EXPECT_FALSE(meld::IsPureRun(aceLow));
    std::vector<int> order;
    EXPECT_TRUE(meld::IsRunWithAce(aceLow, &order));
    EXPECT_EQ(order, (std::vector<int>{2, 0, 1}));
    EXPECT_FALSE(meld::IsRunWithAce(group({"AC", "2D", "3D"})));
    EXPECT_FALSE(meld::IsRunWithAce(group({"2C", "AC"})));

    EXPECT_TRUE(meld::canBeSet(group({"PJ", "PJ", "9S"})));      // N - 1 jokers
    EXPECT_FALSE(meld::canBeSet(group({"9S", "9H", "9D"})));     // no joker
    EXPECT_FALSE(meld::canBeSet(group({"PJ", "9S", "8H"})));
    EXPECT_FALSE(meld::CanBeRun(group({"PJ", "PJ"}), Variant::Bot));
}

// Random groups from a two-deck shoe with a random wild rank: classification
// never fails and always yields a permutation of the group.
TEST(MeldRules, RandomGroupsGiveAPermutation) {
    QuietLog quiet;
    eng::Random::seed(1234);
    for (int round = 0; round < 3000; ++round) {
        std::vector<CardValueRef> shoe;
        for (int d = 0; d < 2; ++d) {
            for (int s = 1; s <= 4; ++s)
                for (int r = 2; r <= 14; ++r) shoe.push_back(makeCard(s, r));
            for (int j = 0; j < 2; ++j) {
                shoe.push_back(makeCard(0, 0));
                shoe.back()->setJoker(true);
            }
        }
        const int wild = eng::Random::range(2, 15);
        const int n = eng::Random::range(0, 15);
        Cards g;
        for (int i = 0; i < n; ++i) {
            const int pick = eng::Random::range(0, static_cast<int>(shoe.size()));
            g.push_back(shoe[pick]);
            shoe.erase(shoe.begin() + pick);
            if (g.back()->rank == wild) g.back()->setJoker(true);
        }
        meld::sortGroupOrder(g);
        for (Variant v : {Variant::Human, Variant::Bot}) {
            const auto c = meld::classify(g, v);
            std::vector<int> sorted = c.displayOrder;
            std::sort(sorted.begin(), sorted.end());
            std::vector<int> expected(g.size());
            std::iota(expected.begin(), expected.end(), 0);
            ASSERT_EQ(sorted, expected) << cardsToString(g);
            ASSERT_NE(c.meld, Meld::None);
        }
    }
}

namespace {

// What a sequence is, stated directly: three or more cards, all jokers, or
// natural cards of one suit without twins that fit one window of the group's
// size of consecutive ranks, the Ace at the bottom (before the 2) or at the
// top (after the King) but never both, jokers filling the rest.
bool fitsOneWindow(const Cards& g) {
    const int n = static_cast<int>(g.size());
    if (n < 3) return false;
    const Cards naturals = meld::getNonJokerCards(g);
    if (naturals.empty()) return true;
    if (n > 13) return false;  // the Ace would stand at both ends
    for (const auto& c : naturals) {
        if (c->suit != naturals.front()->suit) return false;
        if (meld::hasDuplicateCards(*c, naturals)) return false;
    }
    for (int low = 1; low + n - 1 <= 14; ++low) {
        const int high = low + n - 1;
        bool all = true;
        for (const auto& c : naturals) {
            const bool in = c->rank == 14 ? low == 1 || high == 14 : c->rank >= low && c->rank <= high;
            all = all && in;
        }
        if (all) return true;
    }
    return false;
}

}  // namespace

// Groups built around a window of one suit, some of them spoilt by a card of
// another suit, a twin or a card outside the window: both variants call a
// group a sequence exactly when it is one.
TEST(MeldRules, SequencesAreTheGroupsThatFitOneWindow) {
    QuietLog quiet;
    eng::Random::seed(99);
    int runs = 0, others = 0;
    for (int round = 0; round < 20000; ++round) {
        const int n = eng::Random::range(3, 15);
        const int suit = eng::Random::range(1, 5);
        const int wild = eng::Random::range(0, 15);  // below 2: no wild rank
        const int span = std::min(n, 13);
        const int low = eng::Random::range(1, 15 - span + 1);
        Cards g;
        for (int i = 0; i < n; ++i) {
            if (eng::Random::range(0, 3) == 0) {
                g.push_back(makeCard(0, 0));  // printed joker
            } else {
                const int r = low + eng::Random::range(0, span);
                g.push_back(makeCard(suit, r == 1 ? 14 : r));
            }
        }
        switch (eng::Random::range(0, 4)) {
            case 0: g[0] = makeCard(eng::Random::range(1, 5), eng::Random::range(2, 15)); break;
            case 1: g[0] = makeCard(suit, g.back()->rank ? g.back()->rank : 9); break;
            default: break;
        }
        for (auto& c : g)
            if (c->rank == 0 || c->rank == wild) c->setJoker(true);
        meld::sortGroupOrder(g);
        const bool want = fitsOneWindow(g);
        (want ? runs : others)++;
        for (Variant v : {Variant::Human, Variant::Bot}) {
            const Meld m = meld::classify(g, v).meld;
            ASSERT_EQ(m == Meld::PrimeRun || m == Meld::SecondRun, want)
                << cardsToString(g) << " classified " << meldName(m) << (v == Variant::Human ? " [human]" : " [bot]");
        }
    }
    EXPECT_GT(runs, 2000);
    EXPECT_GT(others, 2000);
}
