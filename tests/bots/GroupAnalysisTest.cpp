// The bot group model: what one group finds it lacks, how it splits, and
// its card moves.
#include "bots/BotFixture.h"
#include "core/Enums.h"

namespace bottest {
namespace {

struct MissingCase {
    const char* cards;
    bool melding;           // the hand also holds the required melding
    const char* missing;    // in listed order
    int requiredJoker;
    bool canBeSeq, canBeSet;
    const char* offered;    // discardCard
};

void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.cards << (c.melding ? " (melding)" : ""); }

class FindMissingCardsTest : public BotFixture, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(FindMissingCardsTest, Outcome) {
    const MissingCase& c = GetParam();
    if (c.melding) meldingGroups();
    BotCardGroup* g = group(c.cards);
    ASSERT_NE(g, nullptr);
    g->FindMissingCards();
    EXPECT_EQ(text(g->missingCards), c.missing);
    EXPECT_EQ(g->requiredJoker, c.requiredJoker);
    EXPECT_EQ(g->canBeSeq, c.canBeSeq);
    EXPECT_EQ(g->canBeSet, c.canBeSet);
    EXPECT_EQ(text(g->discardCard), c.offered);
}

INSTANTIATE_TEST_SUITE_P(
    Groups, FindMissingCardsTest,
    ::testing::Values(
        // Sequence candidates one card short, or with open ends.
        MissingCase{"5S 7S", false, "6S", 1, true, false, ""},
        MissingCase{"5S 6S", false, "4S 7S", 1, true, false, ""},
        MissingCase{"5S 6S 7S", false, "4S 8S", 1, true, false, ""},
        MissingCase{"QS KS", false, "JS AS", 1, true, false, ""},
        MissingCase{"KS AS", false, "QS", 1, true, false, ""},
        // Ace low: nothing below the Ace, the next rank above; never a card
        // the group holds.
        MissingCase{"2S 3S AS", false, "4S", 1, true, false, ""},
        MissingCase{"2S AS", false, "3S", 1, true, false, ""},
        // Jokers fill the gaps; both ends and one further each way are listed.
        MissingCase{"5S 7S PJ", false, "6S 4S 8S", 1, true, false, ""},
        // The Ace goes high by the natural cards, whatever joker sorts first.
        MissingCase{"QS AS PJ", false, "KS JS", 1, true, false, ""},
        MissingCase{"QH AH 5C*", false, "KH JH", 1, true, false, ""},
        MissingCase{"5S 6S 7S 9S", false, "8S", 1, true, false, ""},
        // Two gaps, twins, mixed suits or a lone card: everything offered.
        MissingCase{"5S 8S", false, "", -1, false, false, "5S 8S"},
        MissingCase{"9S", false, "", 0, false, false, "9S"},
        MissingCase{"5S 5S", false, "", 0, false, false, "5S 5S"},
        MissingCase{"5S 6H", false, "", 0, false, false, "6H 5S"},
        MissingCase{"5S 6S 6S 7S", false, "", -1, false, false, "5S 6S 6S 7S"},
        // Sets are candidates only with the required melding.
        MissingCase{"7C 7H", false, "", 0, false, false, "7C 7H"},
        MissingCase{"7C 7H", true, "7D 7S", 1, false, true, ""},
        MissingCase{"7C 7H 7S", true, "7D", 0, false, true, ""},
        // A printed joker sorts first and makes the cards unlike.
        MissingCase{"PJ 7C", true, "", 0, false, false, "PJ 7C"}));

TEST_F(FindMissingCardsTest, MeldSetWithoutMeldingKeepsItsEarlierMissingCards) {
    BotCardGroup* g = group("7C 7H 7S");
    ASSERT_EQ(g->meld, Enums::Meld::Set);
    g->missingCards = cards("7D");
    g->discardCard.assign(g->group.begin(), g->group.end());
    g->FindMissingCards();
    EXPECT_EQ(text(g->missingCards), "7D");
    EXPECT_TRUE(g->discardCard.empty());
    EXPECT_FALSE(g->canBeSet);
}

TEST_F(FindMissingCardsTest, JokerLeavesAFullSetForAGroupOfItsOwn) {
    meldingGroups();
    BotCardGroup* g = group("7C 7D 7H 9S*");
    g->FindMissingCards();
    EXPECT_EQ(text(g->displayCards()), "7C 7D 7H");
    EXPECT_EQ(text(g->missingCards), "7S");
    EXPECT_TRUE(g->canBeSet);
    BotCardGroup* j = groupOf("9S");
    ASSERT_NE(j, nullptr);
    EXPECT_NE(j, g);
    EXPECT_EQ(text(j->group), "9S*");
}

TEST_F(FindMissingCardsTest, SecondRunsListTheirGapsAndEnds) {
    // A, 2, 3 of Spade with a printed joker: its target run is complete; the
    // run grows upwards only.
    BotCardGroup* full = group("2S 3S AS PJ");
    ASSERT_EQ(full->meld, Enums::Meld::SecondRun);
    eng::LogCapture log;
    full->FindMissingCards();
    EXPECT_EQ(text(full->missingCards), "4S 5S");
    EXPECT_TRUE(full->canBeSeq);
    EXPECT_TRUE(log.contains("<color=red>This can be Expand More Meld: </color>SecondRun"));

    // 5 6 7 of Heart with a wild joker standing for the 8: the gap, then the ends.
    BotCardGroup* gap = group("5H 6H 7H 2C*");
    ASSERT_EQ(gap->meld, Enums::Meld::SecondRun);
    gap->FindMissingCards();
    EXPECT_EQ(text(gap->missingCards), "8H 4H");
    EXPECT_EQ(gap->requiredJoker, 1);
    EXPECT_TRUE(log.contains("This can be Expand More"));
}

// ---------------------------------------------------------------- splits

struct SplitCase {
    const char* cards;
    bool pure;  // CreatePureSequence, else CreateSequences
    std::vector<std::string> groups;  // every group afterwards, display order of each
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << (c.pure ? "pure " : "seq ") << c.cards; }

class SplitTest : public BotFixture, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(SplitTest, Groups) {
    const SplitCase& c = GetParam();
    BotCardGroup* g = group(c.cards);
    if (c.pure)
        g->CreatePureSequence();
    else
        g->CreateSequences();
    EXPECT_EQ(groupsText(), c.groups);
}

INSTANTIATE_TEST_SUITE_P(
    Groups, SplitTest,
    ::testing::Values(
        SplitCase{"2S 3S 4S 8S 10S", false, {"2S 3S 4S", "8S 10S"}},
        // A one-rank gap closes a chain of two in the middle, not at either end.
        SplitCase{"3S 4S 6S 7S", false, {"3S 4S", "6S 7S"}},
        SplitCase{"3S 5S 6S 8S", false, {"3S 5S 6S 8S"}},
        SplitCase{"5S 7S 9H", false, {"9H", "5S 7S"}},
        SplitCase{"5S 9H", false, {"9H 5S"}},
        // Runs are left alone.
        SplitCase{"5S 6S 7S", false, {"5S 6S 7S"}},
        // Only the stretch that ends the group becomes a pure sequence.
        SplitCase{"5S 9S 10S JS", true, {"5S", "9S 10S JS"}},
        SplitCase{"5S 6S 7S 9S", true, {"5S 6S 7S 9S"}},
        SplitCase{"5S 6S", true, {"5S 6S"}},
        SplitCase{"4S 5S 6S", true, {"4S 5S 6S"}}));

TEST_F(SplitTest, EmptiedGroupLeavesTheHandAtOnceAndTakesNoMoreCards) {
    BotCardGroup* g = group("2S 3S 4S");
    g->CreatePureSequence();
    EXPECT_TRUE(g->isRemoved());
    EXPECT_EQ(bot->groupedCards.size(), 1u);
    EXPECT_NE(bot->groupedCards.front(), g);
    // The record stays among the hand's groups until the end of the frame
    // (hidden), and cards offered to it stay put.
    auto shown = [&] {
        seat->syncDisplay();
        int n = 0;
        for (const auto& ch : seat->handCard->children()) n += ch->activeSelf() && ch->name == "BotGroup";
        return n;
    };
    EXPECT_EQ(shown(), 1);
    HandCard* c = cardOf("3S");
    g->addCard(c);
    EXPECT_NE(groupOf("3S"), g);
    g->cardsRequiredWithinHand = {c};
    g->AddCardsInGroup();
    EXPECT_NE(groupOf("3S"), g);
    EXPECT_EQ(bot->displayGroups().size(), 1u);
    eng::Engine::frame(1.0 / 15);
    EXPECT_EQ(text(bot->groupedCards.front()->group), "2S 3S 4S");
    // A later group reuses the record.
    BotCardGroup* again = group("KD");
    EXPECT_EQ(again, g);
    EXPECT_FALSE(again->isRemoved());
    EXPECT_EQ(shown(), 2);
}

// ---------------------------------------------------------------- joker moves

TEST_F(SplitTest, CanSplitJokers) {
    BotCardGroup* wild = group("5S 6S 7S 2C*");
    EXPECT_TRUE(wild->canSplit(cardOf("2C")));  // the rest is a pure run
    BotCardGroup* printed = group("5H 6H 7H PJ");
    EXPECT_FALSE(printed->canSplit(cardOf("PJ")));
    BotCardGroup* lone = group("5D PJ");
    EXPECT_TRUE(lone->canSplit(lone->group.front()));
    BotCardGroup* three = group("8C 9C 2D*");
    EXPECT_FALSE(three->canSplit(cardOf("2D")));
}

TEST_F(SplitTest, AddCardsNeverListsACardTwice) {
    BotCardGroup* g = group("5S 6S");
    g->addCards(g->group);
    g->addCard(g->group.front());
    EXPECT_EQ(text(g->group), "5S 6S");
}

TEST_F(SplitTest, MovingTheLastCardDestroysTheOldGroup) {
    BotCardGroup* a = group("9C");
    BotCardGroup* b = group("7C 8C");
    b->addCard(cardOf("9C"));
    EXPECT_TRUE(a->isRemoved());
    EXPECT_EQ(b->meld, Enums::Meld::PrimeRun);
    EXPECT_EQ(bot->groupedCards.size(), 1u);
}

TEST_F(SplitTest, AceLowRunIsShownAceFirst) {
    BotCardGroup* g = group("3C AC 2C");
    EXPECT_EQ(g->meld, Enums::Meld::PrimeRun);
    EXPECT_EQ(text(g->group), "2C 3C AC");
    EXPECT_EQ(text(g->displayCards()), "AC 2C 3C");
}

}  // namespace
}  // namespace bottest

namespace bottest {
namespace {

// A group keeps its last classification for unchanged values; a card of the
// group marked as a joker afterwards is a change.
TEST_F(SplitTest, JokerMarkedLaterIsSeenByTheNextUpdate) {
    BotCardGroup* g = group("5S 6S 9H");
    EXPECT_EQ(g->meld, Enums::Meld::DeadWood);
    const int before = g->points;
    cardOf("9H")->cardValue->setJoker(true);
    g->UpdateGroup();
    EXPECT_EQ(g->meld, Enums::Meld::SecondRun);
    EXPECT_EQ(g->points, before - 9);
    cardOf("9H")->cardValue->setJoker(false);
    g->UpdateGroup();
    EXPECT_EQ(g->meld, Enums::Meld::DeadWood);
    EXPECT_EQ(g->points, before);
}

}  // namespace
}  // namespace bottest
