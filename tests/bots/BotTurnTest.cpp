// Whole bot turns on the minimal table, stepped with the fixed frame time.
#include <map>

#include "bots/BotFixture.h"
#include "core/Enums.h"
#include "engine/Time.h"
#include "table/Dealer.h"
#include "table/Waste.h"

namespace bottest {
namespace {

class BotTurnTest : public BotFixture {
protected:
    void deal(const std::string& hand) { table->arrange(cards(hand), std::nullopt); }

    // Starts the turn routine as the turn loop does and steps frames until
    // it ends (false when it does not within 10 s of game time).
    bool playTurn() {
        table->board()->currentTurn = seat->playerID;
        eng::Routine r = seat->startCoroutine(seat->TurnHandler());
        const double t0 = eng::Time::time();
        bool done = eng::Engine::runUntil([&] { return r.done(); }, 10.0);
        turnSeconds = eng::Time::time() - t0;
        eng::Engine::runSeconds(1.0);  // the drawn card's tint fades
        return done;
    }

    std::multiset<std::string> hand() const {
        std::multiset<std::string> out;
        for (const auto& r : bot->cardsObj)
            if (r) out.insert(cardToString(*r->cardValue));
        return out;
    }
    std::string wasteTop() const {
        CardValueRef top = Waste::instance->getCardValue();
        return top ? cardToString(*top) : "-";
    }

    double turnSeconds = 0;
    static constexpr const char* kHand = "2C 5C 9C KC 3D 7D JD 4H 8H QH 6S 10S AS";
};

TEST_F(BotTurnTest, OrdinaryTurnDrawsPlacesDiscardsAndPassesTheTurn) {
    deal(kHand);
    table->setWaste(makeCard(3, 11));  // JH: nothing wants it
    table->setStock(cards("4C 8D"));
    ASSERT_TRUE(playTurn());
    EXPECT_EQ(bot->cardsObj.size(), 13u);
    EXPECT_EQ(Dealer::instance->deck->getDeckCount(), 1);  // drawn from the stock
    EXPECT_EQ(Waste::instance->wastePile.size(), 2u);
    EXPECT_EQ(table->board()->currentTurn, 2);
    EXPECT_FALSE(seat->canDrawCard);
    EXPECT_FALSE(bot->canDiscardCard);
    EXPECT_FALSE(seat->turnStatus->activeSelf());
    EXPECT_TRUE(bot->selectedCards.empty());
    // Two waits of 0.7 s and two flights of 0.3 s.
    EXPECT_GT(turnSeconds, 1.9);
    EXPECT_LT(turnSeconds, 2.6);
    for (const auto& r : bot->cardsObj) {
        ASSERT_TRUE(r);
        EXPECT_NE(BotHelper::groupOf(r.get()), nullptr);
    }
    ASSERT_EQ(seat->cardsObj.size(), 13u);
    for (const auto& r : seat->cardsObj) {
        ASSERT_TRUE(r);
        EXPECT_EQ(r->card_image->color, eng::Color::white());
    }
}

TEST_F(BotTurnTest, TheSeatsViewShowsItsHandThePileTopAndTheThrowsOnly) {
    BoardManager::instance->table.stake = 25;
    deal(kHand);
    table->setWaste(makeCard(3, 11));
    table->setStock(cards("4C 8D"));
    table->board()->currentTurn = seat->playerID;
    rules::SeatView v = seat->view();
    EXPECT_EQ(v.seat, 1);
    EXPECT_TRUE(v.onTurn());
    EXPECT_FALSE(v.drewThisTurn);
    EXPECT_FALSE(v.hasDrawn);
    EXPECT_EQ(v.stake, 25);
    EXPECT_EQ(v.stockSize, 2u);  // how many, never which
    ASSERT_TRUE(v.wasteTop);
    EXPECT_EQ(cardToString(*v.wasteTop), "JH");
    std::vector<CardValueRef> held;
    for (const CardValue& c : v.hand) held.push_back(makeCard(c.suit, c.rank));
    EXPECT_EQ(text(held), kHand);
    EXPECT_EQ(v.handSizes, std::vector<int>{13});
    EXPECT_TRUE(v.thrown.empty());
    ASSERT_TRUE(playTurn());
    v = seat->view();
    EXPECT_TRUE(v.hasDrawn);
    EXPECT_FALSE(v.onTurn());
    ASSERT_EQ(v.thrown.size(), 1u);
    EXPECT_EQ(v.thrown[0].seat, 1);
    ASSERT_TRUE(v.wasteTop);
    EXPECT_TRUE(v.thrown[0].card.equals(*v.wasteTop));
}

struct JokerStakeCase {
    bool fromStock;
    int stake;
    bool kept;
};

void PrintTo(const JokerStakeCase& c, std::ostream* os) {
    *os << (c.fromStock ? "stock" : "waste") << " joker at stake " << c.stake;
}

class JokerStakeTest : public BotTurnTest, public ::testing::WithParamInterface<JokerStakeCase> {};

TEST_P(JokerStakeTest, ThrownBackOrKept) {
    const JokerStakeCase& c = GetParam();
    BoardManager::instance->table.stake = c.stake;
    deal(kHand);
    const auto before = hand();
    if (c.fromStock) {
        table->setWaste(makeCard(3, 11));
        table->setStock(cards("PJ 4C"));
    } else {
        table->setWaste(*parseCard("PJ"));
        table->setStock(cards("4C 8D"));
    }
    ASSERT_TRUE(playTurn());
    EXPECT_EQ(bot->cardsObj.size(), 13u);
    if (c.kept) {
        EXPECT_EQ(hand().count("PJ"), 1u);
        EXPECT_NE(wasteTop(), "PJ");
    } else {
        EXPECT_EQ(hand(), before);
        EXPECT_EQ(wasteTop(), "PJ");
    }
}

INSTANTIATE_TEST_SUITE_P(Stakes, JokerStakeTest,
                         ::testing::Values(JokerStakeCase{false, 100, false}, JokerStakeCase{false, 101, true},
                                           JokerStakeCase{true, 10, false}, JokerStakeCase{true, 20, true}));

TEST_F(BotTurnTest, WildJokerDrawnFromTheStockIsKeptAboveTheThrowBackStake) {
    BoardManager::instance->table.stake = 200;
    table->arrange(cards("8H KH 2C 5C 9C QC 3D 6D JD 4S 10S KS AD"), 7);
    table->setWaste(makeCard(2, 9));  // 9D: nothing wants it
    auto seven = makeCard(3, 7);
    seven->setJoker(true);
    table->setStock({seven, makeCard(1, 4)});
    ASSERT_TRUE(playTurn());
    EXPECT_EQ(Dealer::instance->deck->getDeckCount(), 1);  // the 7 was drawn
    EXPECT_EQ(hand().count("7H*"), 1u);
    EXPECT_NE(wasteTop(), "7H*");
    EXPECT_EQ(bot->cardsObj.size(), 13u);
}

TEST_F(BotTurnTest, MissedJokerIsTakenEvenAtASmallStake) {
    BoardManager::instance->table.stake = 10;
    deal("5S 7S 2C 9C KC 3D JD 4H 8H QH 10D AH 6C");
    ASSERT_TRUE(groupOf("5S")->isRequired(CardValue(4, 6)));
    auto wild = makeCard(4, 6);
    wild->setJoker(true);
    table->setWaste(wild);
    table->setStock(cards("4C"));
    ASSERT_TRUE(playTurn());
    EXPECT_EQ(hand().count("6S*"), 1u);
    EXPECT_EQ(Dealer::instance->deck->getDeckCount(), 1);
}

TEST_F(BotTurnTest, ZeroPointsAfterTheDrawDeclaresWithFourteenCards) {
    deal("2H 3H 4H 5D 6D 7D 9C 10C JC QS KS AS PJ");
    ASSERT_EQ(bot->points, 0);
    table->setWaste(makeCard(4, 11));  // JS completes the Spades
    table->setStock(cards("4C"));
    eng::LogCapture log;
    ASSERT_TRUE(playTurn());
    EXPECT_TRUE(log.contains("Bot 1 can Declare Game Now"));
    EXPECT_TRUE(table->board()->isDecalred);
    EXPECT_EQ(table->board()->winner, 1);
    EXPECT_TRUE(bot->declared);
    EXPECT_EQ(bot->cardsObj.size(), 14u);
    EXPECT_EQ(bot->points, 0);
    EXPECT_TRUE(Waste::instance->wastePile.empty());
    EXPECT_EQ(table->board()->currentTurn, 2);
}

TEST_F(BotTurnTest, DeclaredHandStaysAsItWasDeclared) {
    // Three pure runs and a set of two 3s with two wild 4s: 0 points. A
    // re-arrangement would split the set and leave the 3 of Heart alone.
    group("3S 4S 5S");
    group("8C 9C 10C");
    group("6S 7S 8S");
    group("3C 4C 4D 3H");
    seat->OnJokerSelected(makeCard(1, 4));
    for (const auto& g : bot->groupedCards) g->UpdateGroup();
    bot->CalculatePoints();
    ASSERT_EQ(bot->points, 0);
    ASSERT_EQ(groupOf("3H")->meld, Enums::Meld::Set);
    const auto before = groupsText();
    table->board()->currentTurn = seat->playerID;
    eng::LogCapture log;
    seat->endTurn();
    EXPECT_TRUE(log.contains("Bot 1 can Declare Game Now"));
    EXPECT_EQ(table->board()->winner, 1);
    EXPECT_EQ(groupsText(), before);
    EXPECT_EQ(bot->points, 0);
    EXPECT_EQ(table->board()->currentTurn, 2);
}

TEST_F(BotTurnTest, JokerTakenToThrowBackJoinsTheDeclaredHand) {
    // Every card melded: the joker on the waste pile is taken to be thrown
    // back, and the bot, at 0 points, declares with fourteen cards instead.
    BoardManager::instance->table.stake = 10;
    group("2H 3H 4H 5H");
    group("5D 6D 7D");
    group("9C 10C JC");
    group("QS KS AS");
    analyse();
    bot->findAvailableJokers();
    bot->CountSequences();
    bot->CalculatePoints();
    ASSERT_EQ(bot->points, 0);
    bot->isUpdatedCards = true;
    table->setWaste(*parseCard("PJ"));
    table->setStock(cards("4C"));
    ASSERT_TRUE(playTurn());
    EXPECT_TRUE(bot->declared);
    EXPECT_EQ(bot->cardsObj.size(), 14u);
    for (const auto& r : bot->cardsObj) {
        ASSERT_TRUE(r);
        EXPECT_TRUE(BotHelper::isPartOfMeld(r.get())) << cardToString(*r->cardValue);
    }
    ASSERT_NE(groupOf("PJ"), nullptr);
    EXPECT_EQ(groupOf("PJ")->meld, Enums::Meld::SecondRun);
    EXPECT_EQ(bot->points, 0);
}

TEST_F(BotTurnTest, CardTakenFromTheWasteIsNotThrownBack) {
    // The 8 of Heart is taken (a neighbour of the wild 7 of Heart and a
    // movable joker) and placed beside the 7, where it is no candidate: it
    // stays all the same, or two seats would pass it back and forth.
    group("9S 10S 7S");
    group("3C 7C 3S");
    group("8D 9D 10D JD QD");
    group("4H 7H");
    seat->OnJokerSelected(makeCard(1, 7));
    for (const auto& g : bot->groupedCards) g->UpdateGroup();
    analyse();
    bot->findAvailableJokers();
    bot->CountSequences();
    bot->isUpdatedCards = true;
    table->setWaste(makeCard(3, 8));
    table->setStock(cards("4C"));
    ASSERT_EQ(bot->drawChoiceRow(CardValue(3, 8)), 3);
    ASSERT_TRUE(playTurn());
    EXPECT_EQ(hand().count("8H"), 1u);
    EXPECT_NE(wasteTop(), "8H");
    EXPECT_EQ(bot->cardsObj.size(), 13u);
}

TEST_F(BotTurnTest, EmptyPilesEndTheTurnWithoutACard) {
    deal(kHand);
    table->setWaste(nullptr);
    table->setStock({});
    ASSERT_TRUE(playTurn());
    EXPECT_EQ(bot->cardsObj.size(), 13u);
    EXPECT_EQ(table->board()->currentTurn, 2);
}

TEST_F(BotTurnTest, EmptyStockFallsBackToTheWastePile) {
    deal(kHand);
    table->setWaste(makeCard(3, 11));
    table->setStock({});
    ASSERT_TRUE(playTurn());
    EXPECT_EQ(bot->cardsObj.size(), 13u);
    EXPECT_EQ(Waste::instance->wastePile.size(), 1u);
}

TEST_F(BotTurnTest, DeclareBadgeFliesAndGoes) {
    deal(kHand);
    seat->DeclaredGame();
    // Made at the seat, then lifted above everything of the table (the
    // waste card included) at the same place.
    eng::GameObject* badge = eng::GameObject::find("DeclareBadge");
    ASSERT_NE(badge, nullptr);
    eng::GameObject* top = &seat->go();
    while (top->parent()) top = top->parent();
    EXPECT_EQ(badge->parent(), top);
    EXPECT_EQ(top->children().back().get(), badge) << "drawn last, above the piles";
    eng::Ref<eng::GameObject> ref(badge);
    eng::Engine::runSeconds(1.2);
    EXPECT_FALSE(ref);
}

}  // namespace
}  // namespace bottest
