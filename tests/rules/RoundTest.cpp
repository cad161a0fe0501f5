// A whole round played by moves alone: deal, draws, discards, declarations
// right and wrong, drops and the settlement, with no scene.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Random.h"
#include "rules/CardText.h"
#include "rules/Deck.h"
#include "rules/Round.h"
#include "StackedShoe.h"
#include "table/Deck.h"

using rules::EventKind;
using rules::Move;
using rules::MoveError;
using rules::Round;
using stacked::card;
using stacked::cards;
using stacked::groups;
using stacked::shoe;

namespace {

rules::TableConfig table(int seats, int stake, bool drop = true) {
    rules::TableConfig c;
    c.seats = seats;
    c.stake = stake;
    c.dropAllowed = drop;
    return c;
}

const std::vector<std::string> kWinner = {"2H", "3H", "4H", "5S", "6S", "7S", "8S", "9C", "9D", "9H", "JC", "JD", "2C"};
const std::vector<std::vector<std::string>> kWinning = {
    {"2H", "3H", "4H"}, {"5S", "6S", "7S", "8S"}, {"9C", "9D", "9H"}, {"JC", "JD", "JH"}};
// 99 points, 79 once the kings are wild (the cut below).
const std::vector<std::string> kLoser = {"KS", "QS", "3D", "4C", "6D", "7C", "8D", "10C", "AD", "5C", "10H", "KD", "6C"};

int count(const std::vector<rules::RoundEvent>& events, EventKind kind) {
    int n = 0;
    for (const auto& e : events) n += e.kind == kind;
    return n;
}

}  // namespace

TEST(Round, SeededDealShufflesAsTheTableDeck) {
    const rules::PointsVariant points;
    for (uint64_t seed : {1u, 7u, 2027u}) {
        eng::Random::seed(seed);
        const Deck tableDeck(2);
        std::vector<CardValue> shoe = rules::newDeckValues(2);
        rules::SeededRandom rng(seed);
        rules::sattoloShuffle(shoe, rng);
        ASSERT_EQ(tableDeck.cardValuesList.size(), shoe.size());
        for (size_t i = 0; i < shoe.size(); ++i)
            ASSERT_TRUE(tableDeck.cardValuesList[i]->equals(shoe[i])) << "seed " << seed << " index " << i;

        for (int seats : {2, 3, 4}) {
            Round r(table(seats, 10), points);
            rules::SeededRandom again(seed);
            r.deal(again);
            const auto events = r.takeEvents();
            EXPECT_EQ(count(events, EventKind::Dealt), 13 * seats + 1);
            EXPECT_EQ(count(events, EventKind::JokerCut), 1);
            for (int s = 1; s <= seats; ++s) EXPECT_EQ(r.hand(s).size(), 13u);
            EXPECT_EQ(r.stock().size(), static_cast<size_t>(108 - 13 * seats - 2));
            EXPECT_NE(r.cutCard().suit, 0);
            EXPECT_EQ(r.wildRank(), r.cutCard().rank);
            // Seat 2 gets the first card, the waste the one after the deal.
            EXPECT_TRUE(r.hand(2).front().equals(shoe[0]));
            EXPECT_TRUE(r.waste().back().equals(shoe[static_cast<size_t>(13 * seats)]));
            EXPECT_EQ(r.turn(), seats);
        }
    }
}

TEST(Round, TwoSeatsPlayedOutByMoves) {
    const rules::PointsVariant points;
    Round r(table(2, 10), points);
    // A printed joker cut goes to the bottom; the King of Hearts is cut.
    r.deal(shoe({kLoser, kWinner}, "4D", {"PJ", "KH"}, {"JH", "QC", "3S"}));
    auto events = r.takeEvents();
    EXPECT_EQ(r.wildRank(), 13);
    EXPECT_EQ(r.stock().size(), 4u);
    EXPECT_EQ(r.stock().back().suit, 0);
    EXPECT_TRUE(r.hand(1)[0].isJoker());  // the King of Spades

    // Moves refused, the round unchanged.
    const struct {
        Move move;
        MoveError error;
    } refused[] = {
        {Move::drawStock(1), MoveError::NotYourTurn},
        {Move::discard(2, card("2C")), MoveError::MustDrawFirst},
        {Move::declare(2, groups(kWinning)), MoveError::NotInHand},  // the JH is not drawn yet
        {Move::declare(2, groups({{"2H", "3H", "4H"}, {"5S", "6S", "7S", "8S"}})), MoveError::WrongDeclaration},
        {Move::drawStock(3), MoveError::NoSuchSeat},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(r.apply(c.move), c.error) << static_cast<int>(c.move.kind);
        EXPECT_TRUE(r.takeEvents().empty());
    }
    EXPECT_EQ(r.hand(2).size(), 13u);

    // Seat 2 takes the waste card and throws it back; seat 1 draws and throws.
    ASSERT_EQ(r.apply(Move::drawWaste(2)), MoveError::None);
    EXPECT_EQ(r.apply(Move::drawStock(2)), MoveError::AlreadyDrew);
    ASSERT_EQ(r.apply(Move::discard(2, card("4D"))), MoveError::None);
    EXPECT_EQ(r.turn(), 1);
    ASSERT_EQ(r.apply(Move::drawStock(1)), MoveError::None);  // the JH goes to seat 1...
    ASSERT_EQ(r.apply(Move::discard(1, card("JH"))), MoveError::None);  // ...and back
    events = r.takeEvents();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_TRUE(events[0].kind == EventKind::Drew && events[0].fromWaste && events[0].card.equals(card("4D")));
    EXPECT_TRUE(events[3].kind == EventKind::Discarded && events[3].seat == 1);

    // What each seat may see: its own hand, the thrown cards in order, the
    // others' hand sizes; never another hand or the stock.
    const rules::SeatView v1 = r.viewFor(1), v2 = r.viewFor(2);
    EXPECT_EQ(v1.hand.size(), 13u);
    EXPECT_TRUE(v1.hand[0].isJoker());
    for (size_t i = 0; i < v2.hand.size(); ++i) EXPECT_TRUE(v2.hand[i].equals(r.hand(2)[i]));
    EXPECT_EQ(v1.handSizes, (std::vector<int>{13, 13}));
    ASSERT_EQ(v2.thrown.size(), 2u);
    EXPECT_TRUE(v2.thrown[0].seat == 2 && v2.thrown[0].card.equals(card("4D")));
    EXPECT_TRUE(v2.thrown[1].seat == 1 && v2.thrown[1].card.equals(card("JH")));
    EXPECT_TRUE(v2.wasteTop && v2.wasteTop->equals(card("JH")));
    EXPECT_TRUE(v2.onTurn() && !v1.onTurn() && !v2.drewThisTurn);
    EXPECT_EQ(v2.stockSize, 3u);
    EXPECT_EQ(v2.wildRank, 13);

    // Seat 2 takes the JH: a wrong declaration (the second run left out) is
    // refused; the right one throws the 2C and wins.
    ASSERT_EQ(r.apply(Move::drawWaste(2)), MoveError::None);
    EXPECT_EQ(r.apply(Move::declare(2, groups({{"2H", "3H", "4H"}, {"9C", "9D", "9H"}, {"JC", "JD", "JH"}}))),
              MoveError::WrongDeclaration);
    EXPECT_FALSE(r.declared());
    ASSERT_EQ(r.apply(Move::declare(2, groups(kWinning))), MoveError::None);
    events = r.takeEvents();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_TRUE(events[1].kind == EventKind::Discarded && events[1].card.equals(card("2C")));
    EXPECT_EQ(events[2].kind, EventKind::Declared);
    EXPECT_EQ(r.winner(), 2);
    EXPECT_EQ(r.hand(2).size(), 13u);
    EXPECT_EQ(r.apply(Move::drawStock(1)), MoveError::RoundOver);

    // The loser shows its hand: a set with a wild King counts nothing.
    EXPECT_EQ(r.points(1), 79);
    ASSERT_EQ(r.apply(Move::group(1, groups({{"10C", "10H", "KS"}}))), MoveError::None);
    EXPECT_EQ(r.points(1), 79);  // no pure run: the whole hand counts
    const rules::RoundResult result = r.settle();
    EXPECT_EQ(result.winner, 2);
    EXPECT_EQ(result.points, (std::vector<int>{79, 0}));
    EXPECT_EQ(result.pays(1), 790);
    EXPECT_EQ(result.winnerTake, 790);
    EXPECT_EQ(result.chips, (std::vector<int32_t>{-790, 790}));
    EXPECT_EQ(count(r.takeEvents(), EventKind::Settled), 1);
    EXPECT_EQ(r.apply(Move::group(1, {})), MoveError::RoundOver);
}

TEST(Round, DropsCostTheirPointsAndTheTurnPassesThem) {
    const rules::PointsVariant points;
    const std::vector<std::string> third = {"2D", "3D", "5D", "7D", "9S", "JS", "QH", "KC", "AS", "4S", "6H", "8H", "10D"};
    Round r(table(3, 5), points);
    // Seat 3 plays first and drops before drawing (20); seat 1 draws and
    // then drops (40); seat 2, left alone, draws the JH and declares.
    r.deal(shoe({kLoser, kWinner, third}, "4D", {"KH"}, {"QC", "JH", "3S"}));
    r.takeEvents();
    ASSERT_EQ(r.turn(), 3);
    ASSERT_EQ(r.apply(Move::drop(3)), MoveError::None);
    EXPECT_EQ(r.turn(), 1);
    EXPECT_EQ(r.apply(Move::drawStock(3)), MoveError::SeatLeft);
    ASSERT_EQ(r.apply(Move::drawStock(1)), MoveError::None);
    ASSERT_EQ(r.apply(Move::drop(1)), MoveError::None);
    EXPECT_EQ(r.turn(), 2);
    EXPECT_EQ(r.apply(Move::drop(2)), MoveError::DropNotAllowed);  // nobody would be left
    ASSERT_EQ(r.apply(Move::drawStock(2)), MoveError::None);
    ASSERT_EQ(r.apply(Move::declare(2, groups(kWinning))), MoveError::None);
    const rules::RoundResult result = r.settle();
    EXPECT_EQ(result.points, (std::vector<int>{40, 0, 20}));
    EXPECT_EQ(result.chips, (std::vector<int32_t>{-200, 300, -100}));

    Round noDrop(table(2, 10, false), points);
    noDrop.deal(shoe({kLoser, kWinner}, "4D", {"KH"}, {"JH"}));
    EXPECT_EQ(noDrop.apply(Move::drop(2)), MoveError::DropNotAllowed);
}

TEST(Round, StockRefilledFromTheWastePile) {
    const rules::PointsVariant points;
    Round r(table(2, 1), points);
    r.deal(shoe({kLoser, kWinner}, "4D", {"KH"}, {"QC"}));
    r.takeEvents();
    ASSERT_EQ(r.apply(Move::drawStock(2)), MoveError::None);
    ASSERT_EQ(r.apply(Move::discard(2, card("2C"))), MoveError::None);
    // The waste pile 4D, 2C (top) becomes the stock 2C, 4D; the 2C is turned up again.
    EXPECT_EQ(count(r.takeEvents(), EventKind::StockRefilled), 1);
    ASSERT_EQ(r.stock().size(), 1u);
    EXPECT_TRUE(r.stock()[0].equals(card("4D")));
    ASSERT_EQ(r.waste().size(), 1u);
    EXPECT_TRUE(r.waste()[0].equals(card("2C")));
}

TEST(Round, SettlementWrapsInThirtyTwoBits) {
    const struct {
        std::vector<int> points;
        int winner;
        int stake;
        std::vector<int32_t> chips;
    } cases[] = {
        {{12, 0, 80}, 2, 100, {-1200, 9200, -8000}},
        {{80, 0}, 2, 26843546, {2147483616, -2147483616}},  // 80 x stake passes INT32_MAX: wraps
        {{5, 7}, 0, 3, {-15, -21}},                                   // no winner: nobody collects
    };
    for (const auto& c : cases) EXPECT_EQ(rules::settleChips(c.points, c.winner, c.stake), c.chips);
}

TEST(Round, AWithdrawnSeatLeavesOnTurnOrNot) {
    const rules::PointsVariant points;
    const std::vector<std::string> third = {"2D", "3D", "5D", "7D", "9S", "JS", "QH", "KC", "AS", "4S", "6H", "8H", "10D"};
    Round r(table(3, 5, false), points);  // no drop offered: a player leaving the table still goes
    r.deal(shoe({kLoser, kWinner, third}, "4D", {"KH"}, {"QC", "JH", "3S"}));
    r.takeEvents();
    ASSERT_EQ(r.turn(), 3);
    EXPECT_EQ(r.apply(Move::drop(1)), MoveError::NotYourTurn);
    ASSERT_EQ(r.withdraw(1), MoveError::None);  // off turn: the turn stays
    EXPECT_EQ(r.turn(), 3);
    EXPECT_TRUE(r.dropped(1));
    EXPECT_EQ(r.points(1), 20);
    EXPECT_EQ(r.withdraw(1), MoveError::SeatLeft);
    ASSERT_EQ(r.apply(Move::drawStock(3)), MoveError::None);
    ASSERT_EQ(r.withdraw(3), MoveError::None);  // on turn after the draw: a middle drop, the turn passes
    EXPECT_EQ(r.points(3), 40);
    EXPECT_EQ(r.turn(), 2);
    EXPECT_FALSE(r.drewThisTurn());
    EXPECT_EQ(r.seatsIn(), 1);
    EXPECT_EQ(r.withdraw(2), MoveError::DropNotAllowed);  // the last seat in stays
    const auto events = r.takeEvents();
    EXPECT_EQ(count(events, EventKind::Dropped), 2);
}

TEST(Round, ADropAfterDrawingTheLastCardRefillsTheStock) {
    const rules::PointsVariant points;
    const std::vector<std::string> third = {"2D", "3D", "5D", "7D", "9S", "JS", "QH", "KC", "AS", "4S", "6H", "8H", "10D"};
    for (bool withdraw : {false, true}) {
        Round r(table(3, 5), points);
        r.deal(shoe({kLoser, kWinner, third}, "4D", {"KH"}, {"QC", "JH"}));
        ASSERT_EQ(r.apply(Move::drawStock(3)), MoveError::None);
        ASSERT_EQ(r.apply(Move::discard(3, card("QC"))), MoveError::None);
        ASSERT_EQ(r.apply(Move::drawStock(1)), MoveError::None);  // the stock's last card
        ASSERT_TRUE(r.stock().empty());
        r.takeEvents();
        ASSERT_EQ(withdraw ? r.withdraw(1) : r.apply(Move::drop(1)), MoveError::None);
        EXPECT_EQ(count(r.takeEvents(), EventKind::StockRefilled), 1);
        ASSERT_EQ(r.stock().size(), 1u);
        EXPECT_TRUE(r.stock()[0].equals(card("4D")));
        EXPECT_TRUE(r.waste().back().equals(card("QC")));
        EXPECT_EQ(r.apply(Move::drawStock(2)), MoveError::None);
    }
}
// The declarations the table's seats make: right after the seat's own
// discard (before the next seat moves), with jokers left outside the melds,
// and by the one seat left in the round.
TEST(Round, DeclarationsAfterTheDiscardWithLooseJokersAndAlone) {
    const rules::PointsVariant points;
    // Seat 2 holds a printed joker instead of the 2C; the kings are wild.
    std::vector<std::string> withJoker = kWinner;
    withJoker.back() = "PJ";
    auto dealt = [&](const std::vector<std::string>& second, int seats = 2) {
        auto r = std::make_unique<Round>(table(seats, 10), points);
        std::vector<std::vector<std::string>> hands = {kLoser, second};
        if (seats == 3) hands.push_back(kLoser);
        r->deal(shoe(hands, "4D", {"KH"}, {"JH", "2C", "QC", "3S"}));
        r->takeEvents();
        return r;
    };

    {  // Seat 2 draws the JH, throws the 2C and then declares its 13 cards.
        auto r = dealt(kWinner);
        ASSERT_EQ(r->apply(Move::drawStock(2)), MoveError::None);
        ASSERT_EQ(r->apply(Move::discard(2, card("2C"))), MoveError::None);
        r->takeEvents();
        // The jacks outside the melds are refused.
        EXPECT_EQ(r->apply(Move::declare(2, groups({{"2H", "3H", "4H"}, {"5S", "6S", "7S", "8S"}, {"9C", "9D", "9H"}}))),
                  MoveError::WrongDeclaration);
        EXPECT_FALSE(r->declared());
        ASSERT_EQ(r->apply(Move::declare(2, groups(kWinning))), MoveError::None);
        EXPECT_EQ(r->winner(), 2);
        EXPECT_EQ(r->hand(2).size(), 13u);
        EXPECT_EQ(r->waste().size(), 2u);  // nothing more thrown
        EXPECT_EQ(count(r->takeEvents(), EventKind::Discarded), 0);
        EXPECT_EQ(r->settle().points, (std::vector<int>{79, 0}));
    }
    {  // Once the next seat drew, the chance is gone.
        auto r = dealt(kWinner);
        ASSERT_EQ(r->apply(Move::drawStock(2)), MoveError::None);
        ASSERT_EQ(r->apply(Move::discard(2, card("2C"))), MoveError::None);
        ASSERT_EQ(r->apply(Move::drawStock(1)), MoveError::None);
        EXPECT_EQ(r->apply(Move::declare(2, groups(kWinning))), MoveError::NotYourTurn);
    }
    {  // A joker outside the melds (alone in a group) does not count; the
       // one other card outside is thrown.
        auto r = dealt(withJoker);
        ASSERT_EQ(r->apply(Move::drawStock(2)), MoveError::None);  // the JH
        auto g = groups({{"2H", "3H", "4H"}, {"5S", "6S", "7S", "8S"}, {"9C", "9D", "9H"}, {"PJ"}});
        EXPECT_EQ(r->apply(Move::declare(2, g)), MoveError::WrongDeclaration);  // JC, JD, JH outside
        g = groups(kWinning);
        g.push_back(cards({"PJ"}));
        ASSERT_EQ(r->apply(Move::declare(2, g)), MoveError::None);
        EXPECT_EQ(r->hand(2).size(), 14u);  // a joker is never thrown
        EXPECT_TRUE(r->waste().back().equals(card("4D")));
    }
    {
        auto r = dealt(withJoker);
        ASSERT_EQ(r->apply(Move::drawStock(2)), MoveError::None);
        ASSERT_EQ(r->apply(Move::discard(2, card("JH"))), MoveError::None);
        ASSERT_EQ(r->apply(Move::drawStock(1)), MoveError::None);  // the 2C
        ASSERT_EQ(r->apply(Move::discard(1, card("KS"))), MoveError::None);  // a joker thrown
        ASSERT_EQ(r->apply(Move::drawWaste(2)), MoveError::None);
        // The KS stands for a jack; the nines left out are refused; the PJ
        // joins them and the one card left, the 9H, is thrown.
        const auto g = groups({{"2H", "3H", "4H"}, {"5S", "6S", "7S", "8S"}, {"JC", "JD", "KS"}, {"9C", "9D"}});
        EXPECT_EQ(r->apply(Move::declare(2, g)), MoveError::WrongDeclaration);
        ASSERT_EQ(r->apply(Move::declare(2, groups({{"2H", "3H", "4H"}, {"5S", "6S", "7S", "8S"}, {"JC", "JD", "KS"},
                                                    {"9C", "9D", "PJ"}}))),
                  MoveError::None);
        EXPECT_TRUE(r->waste().back().equals(card("9H")));
        EXPECT_EQ(r->hand(2).size(), 13u);
    }
    {  // The seat left alone takes the round with the hand it holds.
        auto r = dealt(kWinner, 3);
        ASSERT_EQ(r->apply(Move::drop(3)), MoveError::None);
        EXPECT_EQ(r->apply(Move::declare(1, {})), MoveError::WrongDeclaration);  // seat 2 still plays
        ASSERT_EQ(r->apply(Move::drawStock(1)), MoveError::None);
        ASSERT_EQ(r->apply(Move::drop(1)), MoveError::None);
        ASSERT_EQ(r->apply(Move::declare(2, {})), MoveError::None);
        EXPECT_EQ(r->settle().points, (std::vector<int>{40, 0, 20}));
    }
}

// A stock card turned onto the waste pile after the round's own turn: what
// the table's dealer plays when a seat drew the refill's card in its flight.
TEST(Round, TurnUpTurnsTheStocksTopCard) {
    const rules::PointsVariant points;
    Round r(table(2, 1), points);
    r.deal(shoe({kLoser, kWinner}, "4D", {"KH"}, {"QC"}));
    ASSERT_EQ(r.apply(Move::drawStock(2)), MoveError::None);
    ASSERT_EQ(r.apply(Move::discard(2, card("2C"))), MoveError::None);
    // Refilled: the stock 4D, the 2C turned up; seat 1 takes the 2C.
    ASSERT_EQ(r.apply(Move::drawWaste(1)), MoveError::None);
    r.takeEvents();
    ASSERT_TRUE(r.turnUp());
    ASSERT_EQ(r.waste().size(), 1u);
    EXPECT_TRUE(r.waste()[0].equals(card("4D")));
    EXPECT_TRUE(r.stock().empty());
    const auto events = r.takeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].kind == EventKind::Dealt && events[0].seat == 0 && events[0].card.equals(card("4D")));
    EXPECT_FALSE(r.turnUp());  // nothing left to turn
}
