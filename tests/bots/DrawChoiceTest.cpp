// The bot's draw: which row of the draw table takes the waste card, the
// tests behind the rows, and the placement of a drawn card.
#include "bots/BotFixture.h"
#include "core/Enums.h"

namespace bottest {
namespace {

class DrawChoiceTest : public BotFixture {
protected:
    // What a re-arrangement leaves for the next draw: analysed groups, the
    // movable jokers and the sequence counts.
    void settle() {
        analyse();
        bot->findAvailableJokers();
        bot->CountSequences();
    }
    int row(const std::string& waste, int stake = 10) {
        BoardManager::instance->table.stake = stake;
        seat->observe();  // the policy sees the table's stake
        auto c = parseCard(waste);
        return c ? bot->drawChoiceRow(**c) : -1;
    }
    bool makingSeq(const std::string& waste) { return BotHelper::isMakingSeq(**parseCard(waste), bot->cardsObj); }
};

struct RowCase {
    const char* name;
    std::vector<const char*> groups;  // created in this order
    const char* waste;
    int stake;
    int row;
};

void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

class DrawRowTest : public DrawChoiceTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(DrawRowTest, Row) {
    const RowCase& c = GetParam();
    for (const char* g : c.groups) group(g);
    settle();
    EXPECT_EQ(row(c.waste, c.stake), c.row);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DrawRowTest,
    ::testing::Values(
        RowCase{"MissedByAGroup", {"5S 7S", "KD 3C"}, "6S", 10, 1},
        RowCase{"MissedJokerBeforeTheJokerRows", {"5S 7S", "KD 3C"}, "6S*", 10, 1},
        RowCase{"NoSecondAceForAnAceLowRun", {"2S 3S AS", "KD 3C"}, "AS", 10, 7},
        RowCase{"AceLowRunTakesItsFour", {"2S 3S AS", "KD 3C"}, "4S", 10, 1},
        RowCase{"RunWithTwoHeldCards", {"5S 5H", "6S 6D"}, "7S", 10, 2},
        RowCase{"RunWithANeighbourAndAJoker", {"2H 3H 4H", "PJ", "8S KD"}, "7S", 10, 3},
        RowCase{"NoJokerRowWithoutAPureRun", {"PJ", "8S KD"}, "7S", 10, 7},
        RowCase{"SetWithAJoker", {"2S 3S 4S", "9D 10D JD", "PJ", "7C KS"}, "7H", 10, 4},
        RowCase{"NoSetRowWithoutTheMelding", {"2S 3S 4S", "PJ", "7C KS"}, "7H", 10, 7},
        RowCase{"JokerThrownBackAt100", {"5S 9H", "KD 3C"}, "PJ", 100, 5},
        RowCase{"JokerKeptAt101", {"5S 9H", "KD 3C"}, "PJ", 101, 6},
        RowCase{"WildJokerThrownBackAt100", {"5S 9H", "KD 3C"}, "8C*", 100, 5},
        RowCase{"Nothing", {"5S 9H", "KD 3C"}, "JH", 10, 7}));

TEST_F(DrawChoiceTest, RunPartnersUseTheFirstCopyOutsidePureRuns) {
    group("5S 6S 7S");
    group("5S 6S 9D");
    settle();
    // The first 5 and 6 of Spade lie in a pure run; the later copies are not looked at.
    EXPECT_FALSE(makingSeq("4S"));
    EXPECT_FALSE(makingSeq("8S"));  // (9, 10), (7, 6) in the run, (9, 7): no 9S
    // The run itself misses the 4 and the 8, so the 8 is still taken.
    EXPECT_EQ(row("8S"), 1);
}

TEST_F(DrawChoiceTest, AcePairsWithOneSideOnly) {
    group("AH 5S");
    group("QH 5D");
    group("2H 9C");
    settle();
    EXPECT_TRUE(makingSeq("KH"));
    EXPECT_EQ(text(BotHelper::getMakingSeq(**parseCard("KH"), bot->cardsObj)), "AH QH");
    EXPECT_EQ(text(BotHelper::getMakingSeq(**parseCard("3H"), bot->cardsObj)), "AH 2H");
    TearDown();
    SetUp();
    group("KH 5S");
    group("2H 9C");
    settle();
    EXPECT_FALSE(makingSeq("AH"));  // no King, Ace, 2
}

TEST_F(DrawChoiceTest, JokerTestsFailWhenTheCardIsHeld) {
    meldingGroups();
    group("7H 9S");
    group("7C 6H");
    group("PJ");
    settle();
    ASSERT_FALSE(bot->availableJokers.empty());
    const CardValue seven(3, 7);
    EXPECT_FALSE(bot->isMakingSeqWithJoker(seven));
    EXPECT_FALSE(bot->isMakingSetWithJoker(seven));
    EXPECT_TRUE(bot->isMakingSetWithJoker(CardValue(2, 7)));
}

TEST_F(DrawChoiceTest, JokerTestsLookOnlyAtTheFirstNeighbour) {
    group("2H 3H 4H");  // the 4 of Heart, first in hand order, is in a meld
    group("4H 9S");
    group("PJ");
    settle();
    EXPECT_FALSE(bot->isMakingSeqWithJoker(CardValue(3, 5)));
}

// ---------------------------------------------------------------- placement

TEST_F(DrawChoiceTest, PlacementIntoTheGroupThatMissesTheCard) {
    group("5S 7S");
    group("KD 3C");
    settle();
    HandCard* drawn = table->arrive(makeCard(4, 6));
    bot->PutInToGroup(drawn);
    EXPECT_TRUE(hasGroup("5S 6S 7S"));
    EXPECT_TRUE(bot->selectedCards.empty());
    EXPECT_TRUE(bot->isUpdatedCards);
}

TEST_F(DrawChoiceTest, PlacementMakesAPureSequenceWithTwoHeldCards) {
    group("5S 5H");
    group("6S 6D");
    settle();
    HandCard* drawn = table->arrive(makeCard(4, 7));
    eng::LogCapture log;
    bot->PutInToGroup(drawn);
    EXPECT_TRUE(log.contains("<color=orange>Making Seq From Waste pile</color>"));
    EXPECT_TRUE(log.contains("Pure Sequence Created"));
    EXPECT_TRUE(hasGroup("5S 6S 7S"));
    // Still selected, but in a meld: the discard choice passes over it.
    ASSERT_EQ(bot->selectedCards.size(), 1u);
    EXPECT_EQ(bot->selectedCards.front().get(), drawn);
    EXPECT_NE(bot->GetDiscadableCard(), drawn);
}

TEST_F(DrawChoiceTest, PlacementShowsAnAceLowRunAceFirst) {
    group("AC 9H");
    group("3C 9D");
    settle();
    ASSERT_EQ(row("2C"), 2);
    bot->PutInToGroup(table->arrive(makeCard(1, 2)));
    EXPECT_TRUE(hasGroup("AC 2C 3C"));
    EXPECT_EQ(groupOf("2C")->meld, Enums::Meld::PrimeRun);
}

TEST_F(DrawChoiceTest, PlacementOfAKingBetweenAceAndQueen) {
    group("AH 5S");
    group("QH 5D");
    settle();
    bot->PutInToGroup(table->arrive(makeCard(3, 13)));
    EXPECT_TRUE(hasGroup("QH KH AH"));
}

TEST_F(DrawChoiceTest, PlacementNextToTheNearestCard) {
    group("8D KC");
    settle();
    eng::LogCapture log;
    bot->PutInToGroup(table->arrive(makeCard(2, 9)));
    EXPECT_TRUE(log.contains("Found Nearest Card"));
    EXPECT_TRUE(log.contains("Creating group with nearest cards"));
    EXPECT_TRUE(log.contains("Initial Sequence Created"));
    EXPECT_TRUE(hasGroup("8D 9D"));
}

TEST_F(DrawChoiceTest, PlacementOfATwinStartsItsOwnGroup) {
    group("9C KD");
    settle();
    eng::LogCapture log;
    HandCard* drawn = table->arrive(makeCard(1, 9));
    bot->PutInToGroup(drawn);
    EXPECT_TRUE(log.contains("You can Discard this Card"));
    EXPECT_FALSE(log.contains("Sequence Created"));
    // Neither copy went into a sequence; one of them is thrown next.
    HandCard* out = bot->GetDiscadableCard();
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(cardToString(*out->cardValue), "9C");
}

TEST_F(DrawChoiceTest, PlacementOfALoneCard) {
    group("5S 9H");
    settle();
    eng::LogCapture log;
    HandCard* drawn = table->arrive(makeCard(2, 13));
    bot->PutInToGroup(drawn);
    EXPECT_TRUE(log.contains("You can Discard this Card"));
    EXPECT_TRUE(bot->selectedCards.empty());
    ASSERT_NE(BotHelper::groupOf(drawn), nullptr);
}

TEST_F(DrawChoiceTest, DrawnWildJokerPairedByItsFaceIsKept) {
    // The 7 of Heart is wild: placed beside the 8 of Heart by its face value,
    // it is still a joker the bot chose to keep, never its discard.
    table->arrange(cards("8H KH 2C 5C 9C QC 3D 6D JD 4S 10S KS AD"), 7);
    auto seven = makeCard(3, 7);
    seven->setJoker(true);
    HandCard* drawn = table->arrive(seven);
    eng::LogCapture log;
    bot->PutInToGroup(drawn);
    ASSERT_TRUE(log.contains("Initial Sequence Created"));
    HandCard* out = bot->GetDiscadableCard();
    ASSERT_NE(out, nullptr);
    EXPECT_NE(out, drawn);
    EXPECT_FALSE(out->cardValue->isJoker());
    EXPECT_TRUE(bot->selectedCards.empty());
}

TEST_F(DrawChoiceTest, DrawnJokerWithoutAPureRunStaysAlone) {
    group("5S 7S");
    settle();
    eng::LogCapture log;
    HandCard* joker = table->arrive(makeCard(0, 0));
    joker->cardValue->setJoker(true);
    bot->PutInToGroup(joker);
    EXPECT_FALSE(log.contains("Adding Joker To group"));
    EXPECT_EQ(text(BotHelper::groupOf(joker)->group), "PJ");
}

TEST_F(DrawChoiceTest, DrawnJokerGoesToTheBestSequenceCandidate) {
    group("2H 3H 4H");
    group("5S 7S");
    group("9C JC");
    settle();
    eng::LogCapture log;
    HandCard* joker = table->arrive(makeCard(0, 0));
    joker->cardValue->setJoker(true);
    bot->PutInToGroup(joker);
    EXPECT_TRUE(log.contains("Adding Joker To group: "));
    // The candidate with the most points takes it.
    EXPECT_TRUE(hasGroup("9C PJ JC"));
    EXPECT_EQ(groupOf("9C")->meld, Enums::Meld::SecondRun);
}

}  // namespace
}  // namespace bottest
