// The rules inspector's bot subcommands.
#include <gtest/gtest.h>

#include <sstream>

#include "bots/BotInspect.h"
#include "engine/Json.h"

namespace {

// What one in-process run of a subcommand leaves behind: its return status and the text it wrote
// to each of the two streams, so a test can check that errors stay out of the normal output.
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
    EXPECT_EQ(r.out.rfind("{\"points\":", 0), 0u) << r.out;
    // The deal holds one pure run, 3S 4S 5S, hence pureSeq 1. The run still reports missing cards:
    // 2S and 6S would lengthen it at either end.
    EXPECT_NE(r.out.find("\"pureSeq\":1,\"seconSeq\":0,\"discard\":\"JH\",\"groups\":["), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("{\"cards\":[\"3S\",\"4S\",\"5S\"],\"meld\":\"PrimeRun\",\"missingCards\":[\"2S\",\"6S\"],"
                         "\"requiredJoker\":1,\"canBeSeq\":true,\"canBeSet\":false,\"discardCard\":[]}"),
              std::string::npos)
        << r.out;
    auto j = eng::parseJsonObject(r.out);
    ASSERT_TRUE(j);
    int cards = 0;
    // Cards are summed over the groups, so one lost or listed twice while re-arranging would break
    // the total of 13.
    for (const auto& g : (*j)["groups"]) cards += static_cast<int>(g["cards"].size());
    EXPECT_EQ(cards, 13);
    // With face cards at ten the hand adds up to 81, one above the cap.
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
    // Takes the options by value because the hand is appended to them: options come first, cards
    // after.
    auto with = [&](std::vector<std::string> head) {
        head.insert(head.end(), hand.begin(), hand.end());
        return draw(head);
    };
    // Stakes 100 and 101 sit on either side of the limit: the same joker on the waste pile moves
    // from row 5 to row 6.
    EXPECT_EQ(with({"--stake", "100", "--waste", "PJ"}).out, "{\"row\":5,\"action\":\"DrawFromWastePileAndThrow\"}\n");
    EXPECT_EQ(with({"--stake", "101", "--waste", "PJ"}).out, "{\"row\":6,\"action\":\"OnDrawFromWastePile\"}\n");
    EXPECT_EQ(with({"--waste", "JH"}).out, "{\"row\":7,\"action\":\"OnDrawFromStockPile\"}\n");
    // A card of the wild rank on the waste pile is a joker too.
    EXPECT_EQ(with({"--joker", "8", "--stake", "50", "--waste", "8S"}).out,
              "{\"row\":5,\"action\":\"DrawFromWastePileAndThrow\"}\n");
}

TEST(InspectorTest, BadCommandLines) {
    // In order: no cards, an unknown card, an option without its value, a wild rank of 1, a stake
    // of zero, and a stake that is no number.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {}, {"1X"}, {"--joker"}, {"--joker", "1", "5S"}, {"--stake", "0", "5S"}, {"--stake", "x", "5S"}}) {
        Outcome r = arrange(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("rummy-cards: "), std::string::npos);
    }
    EXPECT_EQ(draw({"5S", "6S"}).status, 2);  // no waste card
    EXPECT_EQ(draw({"--waste", "ZZ", "5S"}).status, 2);
}

}  // namespace
