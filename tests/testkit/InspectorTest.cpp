// The rules inspector's bot subcommands.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "engine/Json.h"
#include "testkit/BotInspect.h"

namespace {

// These tests call the bot inspector's two commands directly, without starting a program. The
// arrange and draw wrappers pass string streams to inspectArrange and inspectDraw and pack the
// return code and both texts into an Outcome. Accepted input must give status 0 and JSON on the
// output stream. Refused input must give status 2, with the reason on the error stream. Much of
// the checking is on raw text, so key order and spacing in the JSON count as part of the contract.
struct Outcome {
    int status;
    std::string out, err;
};

Outcome arrange(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    int rc = inspectArrange(args, out, err);
    return {rc, out.str(), err.str()};
}

Outcome draw(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    int rc = inspectDraw(args, out, err);
    return {rc, out.str(), err.str()};
}

TEST(InspectorTest, ArrangePrintsTheHandInTheDocumentedShape) {
    Outcome r = arrange({"3S", "2C", "4S", "7C", "QC", "5S", "4D", "8D", "KD", "9S", "3H", "6H", "JH"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.out.back(), '\n');
    // rfind with position 0 can match only at the very start, so this is a prefix check.
    EXPECT_EQ(r.out.rfind("{\"points\":", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("\"pureSeq\":1,\"seconSeq\":0,\"discard\":\"JH\",\"groups\":["), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("{\"cards\":[\"3S\",\"4S\",\"5S\"],\"meld\":\"PrimeRun\",\"missingCards\":[\"2S\",\"6S\"],"
                         "\"requiredJoker\":1,\"canBeSeq\":true,\"canBeSet\":false,\"discardCard\":[]}"),
              std::string::npos)
        << r.out;
    auto j = eng::parseJsonObject(r.out);
    ASSERT_TRUE(j);
    int cards = 0;
    // The groups must add up to all thirteen cards even though JH is named as the discard, so the
    // discard stays listed in its group.
    for (const auto& g : (*j)["groups"]) cards += static_cast<int>(g["cards"].size());
    EXPECT_EQ(cards, 13);
    // With face cards at ten the hand adds up to 81, one over the expected 80.
    EXPECT_EQ((*j)["points"], 80);  // no required melding: every card counts, capped
}

TEST(InspectorTest, ArrangeMarksTheWildRank) {
    Outcome r = arrange({"--joker", "9", "9C", "5S", "7S"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"9C*\""), std::string::npos) << r.out;
}

TEST(InspectorTest, DrawNamesTheRow) {
    const std::vector<std::string> hand = {"2C", "5C", "9C", "KC", "3D", "7D", "JD",
                                           "4H", "8H", "QH", "6S", "10S", "AS"};
    // The options go in front of the hand. head is taken by value, so each call extends its own
    // copy and hand stays unchanged.
    auto with = [&](std::vector<std::string> head) {
        head.insert(head.end(), hand.begin(), hand.end());
        return draw(head);
    };
    // Stakes 100 and 101 sit on either side of the boundary: the same hand and the same printed
    // joker move from row 5 to row 6.
    EXPECT_EQ(with({"--stake", "100", "--waste", "PJ"}).out, "{\"row\":5,\"action\":\"DrawFromWastePileAndThrow\"}\n");
    EXPECT_EQ(with({"--stake", "101", "--waste", "PJ"}).out, "{\"row\":6,\"action\":\"OnDrawFromWastePile\"}\n");
    EXPECT_EQ(with({"--waste", "JH"}).out, "{\"row\":7,\"action\":\"OnDrawFromStockPile\"}\n");
    // A card of the wild rank on the waste pile is a joker too.
    EXPECT_EQ(with({"--joker", "8", "--stake", "50", "--waste", "8S"}).out,
              "{\"row\":5,\"action\":\"DrawFromWastePileAndThrow\"}\n");
}

TEST(InspectorTest, BadCommandLines) {
    // In order: no cards, an unknown card, --joker without a value, a rank that does not exist, a
    // zero stake and a stake that is not a number.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {}, {"1X"}, {"--joker"}, {"--joker", "1", "5S"}, {"--stake", "0", "5S"}, {"--stake", "x", "5S"}}) {
        Outcome r = arrange(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("rummy-cards: "), std::string::npos);
    }
    EXPECT_EQ(draw({"5S", "6S"}).status, 2);  // no waste card
    EXPECT_EQ(draw({"--waste", "ZZ", "5S"}).status, 2);
    EXPECT_EQ(arrange({"--seed", "-1", "5S"}).status, 2);
}

TEST(InspectorTest, ImpossibleHandsAreRefused) {
    struct Case {
        std::vector<std::string> args;
        const char* why;
    };
    const Case cases[] = {
        {{"9C", "9C", "9C", "2D"}, "9C appears 3 times"},
        {{"--joker", "9", "9C", "9C*", "9C", "2D"}, "9C appears 3 times"},  // the wild mark is the same card
        {{"PJ", "PJ", "PJ", "PJ", "PJ", "2D"}, "5 printed jokers"},
    };
    for (const auto& c : cases) {
        Outcome r = arrange(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(std::string("impossible hand: ") + c.why), std::string::npos) << r.err;
    }
    // The waste card is one of the shoe's cards too.
    Outcome r = draw({"--waste", "7S", "7S", "7S", "2D"});
    // Two 7S in the hand plus one on the waste pile make three, so the count has to include the
    // waste card.
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("7S appears 3 times"), std::string::npos) << r.err;
    EXPECT_EQ(arrange({"9C", "9C", "PJ", "PJ", "PJ", "PJ", "2D"}).status, 0);  // two of a card, four jokers: fine
}

TEST(InspectorTest, ArrangeGivesTheSameAnswerForTheSameInput) {
    // Every card here is a joker or melded, so the discard is a random pick.
    const std::vector<std::string> hand = {"--joker", "9", "9C", "9C", "9D", "9D", "9H", "9H",
                                           "9S", "9S", "PJ", "PJ", "PJ", "PJ", "2C", "2D"};
    const Outcome first = arrange(hand);
    ASSERT_EQ(first.status, 0) << first.err;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(arrange(hand).out, first.out);
    std::vector<std::string> seeded = hand;
    // Inserting at the front puts the seed's value at index 1, which the loop below overwrites for
    // each seed.
    seeded.insert(seeded.begin(), {"--seed", "0"});
    EXPECT_EQ(arrange(seeded).out, first.out);  // seed 0 is the default
    std::set<std::string> discards;
    for (const char* seed : {"1", "2", "3", "4", "5", "6", "7", "8"}) {
        seeded[1] = seed;
        const Outcome r = arrange(seeded);
        EXPECT_EQ(arrange(seeded).out, r.out) << "seed " << seed;
        discards.insert(eng::Json::parse(r.out)["discard"].get<std::string>());
    }
    // The set drops repeats, so a size above one means at least two of the eight seeds chose
    // different discards.
    EXPECT_GT(discards.size(), 1u);  // the seed does choose
}

}  // namespace
