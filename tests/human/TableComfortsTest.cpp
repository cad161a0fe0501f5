// The human seat's comforts at a real table: the hint and the sort button
// follow the hand solver, the discard history lists every throw seat by seat
// in turn order, the drop costs 20 or 40 points times the stake and leaves
// the others' settlement as it was, the score board tells the best points
// the human's hand could have had, and the new buttons cover none of the
// table's controls in any language.
#include <algorithm>
#include <set>

#include "bots/Bot.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "human/AutoPlayer.h"
#include "human/HandHint.h"
#include "human/HandRow.h"
#include "human/TableTools.h"
#include "lang/LocalizationManager.h"
#include "render/TextRenderer.h"
#include "rules/HandAdvice.h"
#include "scenes/GameComforts.h"
#include "shell/GameSettings.h"
#include "table/CardModel.h"
#include "table/DiscardHistory.h"
#include "table/GameTableFixture.h"
#include "table/ScoreBoard.h"
#include "testkit/RoundRunner.h"

using namespace tabletest;
using eng::GameObject;

namespace {

// Finds the table's helpers by object name on each call instead of keeping pointers, since some
// tests load several tables in a row. A lookup gives null when the object is not there, so tests
// assert on the result before using it.
class TableComfortsTest : public GameTable {
protected:
    static HandHint* hint() {
        GameObject* row = GameObject::find("TableTools");
        return row ? row->getComponent<HandHint>() : nullptr;
    }
    static TableTools* tools() {
        GameObject* row = GameObject::find("TableTools");
        return row ? row->getComponent<TableTools>() : nullptr;
    }
    static DiscardHistory* history() {
        GameObject* g = GameObject::find("DiscardHistory");
        return g ? g->getComponent<DiscardHistory>() : nullptr;
    }
    // The hand's groups as sets of values, in the order the hand shows them.
    static std::vector<std::set<const CardValue*>> handGroups() {
        // Groups are compared by the addresses of their card values, so the order of cards inside
        // a group is ignored while the order of the groups counts. Null, empty and hidden groups
        // are left out, as the solver's list has no counterpart for them. The comparison works
        // only while the hand and the solver's result point at the same value objects.
        std::vector<std::set<const CardValue*>> out;
        for (const auto& r : user()->groupedCards) {
            CardGroup* g = r.get();
            if (!g || g->group.empty() || !g->go().activeSelf()) continue;
            std::set<const CardValue*> s;
            for (const auto& v : g->values()) s.insert(v.get());
            out.push_back(s);
        }
        return out;
    }
    // Brings a solver result into the form handGroups() returns, so the two can be compared
    // directly. It goes through advice::handGroups, which also settles where a card to throw
    // stands: the sort test expects it alone in the last group.
    static std::vector<std::set<const CardValue*>> solverGroups(const meld::HandSolution& sol) {
        std::vector<std::set<const CardValue*>> out;
        for (const auto& g : advice::handGroups(sol)) {
            std::set<const CardValue*> s;
            for (const auto& v : g) s.insert(v.get());
            out.push_back(s);
        }
        return out;
    }
    // A button below a hidden parent counts as not shown, and so does one that cannot be found. A
    // false result therefore does not tell which of the two it was.
    static bool shown(const char* name) {
        GameObject* g = GameObject::find(name);
        return g && g->activeInHierarchy();
    }
    // Presses the pile's button and waits until the card has left its flight, so that what follows
    // sees the drawn card in the hand. The wait is limited to 3 seconds, and the extra 0.2 lets
    // the table settle.
    void drawFrom(bool waste) {
        ASSERT_TRUE(press(waste ? user()->faceupCardButton : user()->newCardButton));
        ASSERT_TRUE(runUntil([] { return !User::instance->cardInFlight(); }, 3));
        run(0.2);
    }
    // The instance is tested before its panel because the condition may be asked before a score
    // board exists. The result is false when the time runs out, so callers wrap it in an ASSERT.
    bool runToScoreBoard(double seconds = 900) {
        return runUntil([] { return ScoreBoard::instance && ScoreBoard::instance->scoreBoard->activeSelf(); },
                        seconds);
    }
};

// ------------------------------------------------------------------ hint and sort

TEST_F(TableComfortsTest, TheHintAdvisesAsTheSolverAndASecondPressArrangesTheHandAsItWould) {
    // Counts the tables on which the first hint was followed to a draw. Two table sizes with five
    // seeds give ten tables, and more than five must get that far, or the early continue below
    // could leave the test passing with little checked.
    int tookWaste = 0, drewStock = 0;
    for (int seats : {2, 4}) {
        for (uint64_t seed = 1; seed <= 5; ++seed) {
            SCOPED_TRACE("seats " + std::to_string(seats) + ", seed " + std::to_string(seed));
            load(seats, seed);
            ASSERT_TRUE(runToHumanTurn());
            frame();
            HandHint* h = hint();
            ASSERT_NE(h, nullptr);
            ASSERT_TRUE(h->canHint());
            EXPECT_TRUE(shown("HintButton"));
            User* u = user();
            // The rank of the joker card is wild for the whole round, so each solver call in the
            // test needs it to judge the hand as the table does.
            const int wild = dealer()->joker->cardValue->rank;
            // Kept from before the draw, because the pile's top changes as soon as a card is taken
            // or thrown.
            const CardValueRef top = waste()->getCardValue();

            // Before the draw: the pile the solver's player would draw from.
            ASSERT_TRUE(press(eng::Ref<GameObject>(GameObject::find("HintButton"))));
            frame();
            ASSERT_TRUE(h->showing());
            const HandHint::Advice before = h->current();
            // A hand that can be declared at once gets no advice on where to draw, so the rest of
            // the loop does not apply to this table. It is not counted either.
            if (before.step == HandHint::Step::Declare) continue;  // a dealt hand already complete
            ASSERT_EQ(before.step, HandHint::Step::Draw);
            EXPECT_EQ(before.fromWaste, AutoPlayer::solverTakes(u->handValues(), top, wild));
            EXPECT_EQ(shown("WasteHint"), before.fromWaste);
            EXPECT_EQ(shown("StockHint"), !before.fromWaste);
            // Advice to take the waste card also names the card to give up for it. The expected
            // one comes from solving the hand with the pile's top added, so with 13 cards in hand
            // the solver picks its throw from 14.
            if (before.fromWaste) {
                meld::Cards with = u->handValues();
                with.push_back(top);
                EXPECT_EQ(before.card, meld::solveHand(with, wild, meld::Throw::Best).discard);
            }
            EXPECT_EQ(HandHint::line(before).empty(), false);

            // A second press arranges the hand as the solver does, and it
            // then counts what the solver counts.
            ASSERT_TRUE(press(eng::Ref<GameObject>(GameObject::find("HintButton"))));
            frame();
            // Throw::None solves the cards as they are, without setting one aside, which fits the
            // hand before the draw. Throw::Best, used after the draw, also picks a card to
            // discard.
            const meld::HandSolution now = meld::solveHand(u->handValues(), wild, meld::Throw::None);
            EXPECT_EQ(handGroups(), solverGroups(now));
            EXPECT_EQ(u->points, now.points);
            EXPECT_TRUE(h->showing()) << "the hint stands while the turn does";

            // After the draw the hint moves on to the card to throw.
            (before.fromWaste ? tookWaste : drewStock)++;
            drawFrom(before.fromWaste);
            EXPECT_FALSE(h->showing()) << "the draw ended the first hint";
            ASSERT_TRUE(press(eng::Ref<GameObject>(GameObject::find("HintButton"))));
            frame();
            // Solved again from the hand as it now stands. The drawn card is known at this point,
            // so a stock draw may change both the groups and the card to throw.
            const meld::HandSolution drawn = meld::solveHand(u->handValues(), wild, meld::Throw::Best);
            const HandHint::Advice after = h->current();
            EXPECT_EQ(after.step, drawn.declarable ? HandHint::Step::Declare : HandHint::Step::Throw);
            EXPECT_EQ(after.card, drawn.discard);
            // A hand complete after the draw ends here, as the remaining checks are about
            // throwing. Its draw has already been counted.
            if (after.step != HandHint::Step::Throw) continue;
            EXPECT_NE(eng::GameObject::find("ThrowBadge"), nullptr) << "the card to throw carries the badge";
            ASSERT_TRUE(press(eng::Ref<GameObject>(GameObject::find("HintButton"))));
            frame();
            EXPECT_EQ(handGroups(), solverGroups(drawn));
            // Arranging must leave exactly one card selected, so that the Discard press below
            // works without another click on the hand.
            ASSERT_EQ(u->selectedCards.size(), 1u) << "the card to throw is ready for Discard";
            EXPECT_EQ(u->selectedCards[0]->cardValue, drawn.discard);
            ASSERT_TRUE(press(u->discardCardButton));
            // Long enough for the throw to land and the turn to pass, yet it has to end before the
            // bot throws: the next check takes the newest card of the pile to be the human's.
            run(0.6);
            EXPECT_EQ(waste()->thrown.back().cardValue, drawn.discard);
            EXPECT_FALSE(h->showing()) << "the discard ended the hint";
            EXPECT_EQ(eng::GameObject::find("ThrowBadge"), nullptr);
            EXPECT_FALSE(shown("HintButton")) << "a bot's turn";
        }
    }
    EXPECT_GT(tookWaste + drewStock, 5);
}

TEST_F(TableComfortsTest, SortRegroupsTheHandIntoTheSolversArrangementAtAnyTimeBeforeTheEnd) {
    load(3, 4);
    ASSERT_TRUE(runToHumanTurn());
    User* u = user();
    const int wild = dealer()->joker->cardValue->rank;
    auto sortNow = [&] {
        frame();  // the button shows once the seat can arrange
        ASSERT_TRUE(press(eng::Ref<GameObject>(GameObject::find("SortButton"))));
        frame();
    };
    // The hand before the draw. Besides the groups and the points shown, bestPossiblePoints() must
    // agree with the solver, so the figure does not depend on how the player has laid out the
    // cards.
    sortNow();
    const meld::HandSolution s13 = meld::solveHand(u->handValues(), wild, meld::Throw::None);
    EXPECT_EQ(handGroups(), solverGroups(s13));
    EXPECT_EQ(u->points, s13.points);
    EXPECT_EQ(u->bestPossiblePoints(), s13.points);

    // With the drawn card: the solver's card to throw alone at the end.
    drawFrom(false);
    sortNow();
    const meld::HandSolution s14 = meld::solveHand(u->handValues(), wild, meld::Throw::Best);
    EXPECT_EQ(handGroups(), solverGroups(s14));
    // Stops the test on an empty list, because back() on the next line needs at least one group.
    ASSERT_FALSE(handGroups().empty());
    EXPECT_EQ(handGroups().back(), std::set<const CardValue*>{s14.discard.get()});

    // During a bot's turn too.
    u->cardsObj[0]->OnClick();
    ASSERT_TRUE(press(u->discardCardButton));
    // The human sits in the last seat, 3 of 3 here, so the turn after the discard belongs to seat
    // 1.
    ASSERT_TRUE(runUntil([] { return BoardManager::instance->currentTurn == 1; }, 3));
    // A known hand of 13 cards with its melds pulled apart: 2C, 3C, 4C and 5C lie in three places,
    // and 7D 8D 9D and the three queens are loose. Sorting has real work to do here, whereas the
    // hand already sorted above would pass without any.
    setHand({{cv("2C"), cv("9H"), cv("KS")}, {cv("3C"), cv("4C")}},
            {cv("5C"), cv("7D"), cv("8D"), cv("9D"), cv("QH"), cv("QD"), cv("QS"), cv("AH")});
    sortNow();
    EXPECT_EQ(u->points, meld::solveHand(u->handValues(), wild, meld::Throw::None).points);

    // Not once the hand is shown.
    u->declared = true;
    frame();
    EXPECT_FALSE(shown("SortButton"));
    const auto before = handGroups();
    u->SortHand();
    EXPECT_EQ(handGroups(), before);
}

// ------------------------------------------------------------------ history

TEST(DiscardHistoryHands, EachHandHoldsEachSeatOnceInTheOrderOfTheThrows) {
    // Each move carries the same card, since splitting the throws into hands is to depend on the
    // seats alone.
    auto m = [](int seat) { return Move(makeCard(1, 2), seat); };
    struct Case {
        const char* what;
        std::vector<int> seats;                 // the throwing seats, in order
        std::vector<std::vector<int>> hands;    // the seats of each hand
    };
    // In these cases a new hand begins when a seat would come up a second time. With throws by 2,
    // 1, 2, 2, 1 the third throw repeats seat 2 and opens the second hand, the fourth repeats it
    // again and opens the third, which then takes seat 1 as well. A hand may therefore lack seats:
    // once seat 4 has dropped, the hands start with seat 1.
    const Case cases[] = {
        {"nothing thrown", {}, {}},
        {"three seats, the human first", {3, 1, 2, 3, 1, 2, 3}, {{3, 1, 2}, {3, 1, 2}, {3}}},
        {"the human declares on its turn", {2, 1, 2}, {{2, 1}, {2}}},
        {"the human dropped after two throws", {4, 1, 2, 3, 4, 1, 2, 3, 1, 2, 3, 1}, {{4, 1, 2, 3}, {4, 1, 2, 3}, {1, 2, 3}, {1}}},
        {"a seat that found nothing to draw", {2, 1, 2, 2, 1}, {{2, 1}, {2}, {2, 1}}},
    };
    for (const Case& c : cases) {
        std::vector<Move> thrown;
        for (int s : c.seats) thrown.push_back(m(s));
        const auto hands = DiscardHistory::hands(thrown);
        // Reduced to seat numbers, so a mismatch prints as plain lists that can be read against
        // the case.
        std::vector<std::vector<int>> got;
        for (const auto& h : hands) {
            got.emplace_back();
            for (const Move& mv : h) got.back().push_back(mv.playerID);
        }
        EXPECT_EQ(got, c.hands) << c.what;
    }
    // Columns in turn order: the human's seat N first, then 1 .. N - 1.
    EXPECT_EQ(DiscardHistory::columnOf(4, 4), 0);
    // The results match the seat number modulo the number of seats: seat 4 of 4 gives 0, seat 1 of
    // 4 gives 1, and seat 2 of 2 gives 0.
    EXPECT_EQ(DiscardHistory::columnOf(1, 4), 1);
    EXPECT_EQ(DiscardHistory::columnOf(3, 4), 3);
    EXPECT_EQ(DiscardHistory::columnOf(2, 2), 0);
}

TEST_F(TableComfortsTest, TheHistoryListsEveryThrowSeatBySeatInTurnOrder) {
    load(3, 7);
    ASSERT_TRUE(runToHumanTurn());
    AutoPlayer player;
    // Each turn's throw is the waste pile's top when the turn has passed.
    std::vector<std::pair<int, const CardValue*>> seen;
    // The expected list is built by watching the table from outside, independently of the player
    // numbers stored with the throws. Both the turn and the pile's size are remembered, because a
    // turn can change without a throw.
    int turn = board()->currentTurn;
    size_t before = waste()->thrown.size();
    // Bounded at 1200 frames, so the loop ends even if nobody declares.
    for (int f = 0; f < 15 * 80 && !board()->isDecalred; ++f) {
        frame();
        if (board()->currentTurn != turn) {
            // The throw belongs to the seat whose turn has just ended, hence the remembered turn
            // and not the current one. The pile's top is read in the same frame, before the next
            // seat can cover it.
            if (waste()->thrown.size() > before) seen.emplace_back(turn, waste()->getCardValue().get());
            turn = board()->currentTurn;
            before = waste()->thrown.size();
        }
        player.step();  // the human may take the card at once
    }
    // Nine throws at three seats are three full times round the table, enough to show the order
    // repeating.
    ASSERT_GE(seen.size(), 9u);
    const auto& thrown = waste()->thrown;
    // The pile may hold more than was noted, as a last throw can land without the change of turn
    // being seen before the loop ends. Only the noted part is compared.
    ASSERT_GE(thrown.size(), seen.size());
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(thrown[i].playerID, seen[i].first) << "throw " << i;
        EXPECT_EQ(thrown[i].cardValue.get(), seen[i].second) << "throw " << i;
    }
    EXPECT_EQ(thrown[0].playerID, 3) << "the human plays first";

    // The panel: a row per hand, each seat's card face in its column, the
    // human's column first; the newest hands in view.
    DiscardHistory* h = history();
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(press(eng::Ref<GameObject>(GameObject::find("HistoryButton"))));
    frame();
    ASSERT_TRUE(h->isOpen());
    const auto hands = DiscardHistory::hands(thrown);
    EXPECT_EQ(h->rowCount(), static_cast<int>(hands.size()));
    // The panel opens at its end. If 8 rows fit and there are 10 hands, the first row shown is 2;
    // with fewer hands than rows, max() keeps it at 0.
    EXPECT_EQ(h->firstRow(), std::max(0, h->rowCount() - h->visibleRows));
    std::vector<HistoryItem*> rows;
    // Destroyed children can still be in the list and unused rows may be hidden, so both are
    // skipped before the rows are counted.
    for (const auto& ch : h->content->children())
        if (!ch->destroyed() && ch->activeSelf()) rows.push_back(ch->getComponent<HistoryItem>());
    ASSERT_EQ(static_cast<int>(rows.size()), std::min(h->visibleRows, h->rowCount()));
    for (size_t r = 0; r < rows.size(); ++r) {
        const auto& hand = hands[static_cast<size_t>(h->firstRow()) + r];
        // Hands are numbered from 1 for the player while firstRow() counts from 0, hence the added
        // 1.
        EXPECT_EQ(rows[r]->handCount, h->firstRow() + static_cast<int>(r) + 1);
        for (const Move& m : hand) {
            // The cards are indexed by seat, not by column: seat 3 uses cards[2], although its
            // picture stands furthest left. The position check below covers that difference.
            eng::Image* img = rows[r]->cards[static_cast<size_t>(m.playerID - 1)].get();
            ASSERT_NE(img, nullptr);
            EXPECT_EQ(img->sprite, CardModel::instance->getCardFace(m.cardValue->suit, m.cardValue->rank));
        }
        EXPECT_LT(rows[r]->cards[2]->go().localPosition.x, rows[r]->cards[0]->go().localPosition.x)
            << "the human's column comes first";
    }
    // Paging back to the first hand and forth again.
    if (h->rowCount() > h->visibleRows) {
        // A step far beyond the start must stop at row 0. The single step forward has room to move
        // because the surrounding condition guarantees at least one hand more than fits.
        h->scroll(-100);
        EXPECT_EQ(h->firstRow(), 0);
        h->scroll(1);
        EXPECT_EQ(h->firstRow(), 1);
    }
    // Escape closes it (the back key is the panel's while it shows).
    eng::Input::pushBackKey(true);
    frame();
    EXPECT_FALSE(h->isOpen());
    EXPECT_FALSE(eng::Input::backKeyClaimed(h));
}

// ------------------------------------------------------------------ drop

TEST_F(TableComfortsTest, TheDropIsOffUnlessThePlayerAllowsIt) {
    // Read before anything in this test sets it, so it is the default that gets checked.
    EXPECT_EQ(UserPrefs::DropAllowed(), 0) << "off on a fresh install";
    load(2, 3);
    ASSERT_TRUE(runToHumanTurn());
    frame();
    EXPECT_FALSE(user()->dropAllowed);
    EXPECT_FALSE(user()->canDrop());
    EXPECT_FALSE(shown("DropButton"));
    // Called directly, past the hidden button, to show that the seat itself refuses the drop.
    user()->OnDrop();
    EXPECT_FALSE(user()->dropped()) << "refused";

    // The table is loaded again after the change, so the setting is checked as a new table starts
    // with it.
    UserPrefs::DropAllowed(1);
    load(2, 3);
    ASSERT_TRUE(runToHumanTurn());
    frame();
    EXPECT_TRUE(user()->dropAllowed);
    EXPECT_TRUE(shown("DropButton"));
    // Only on the seat's own turn.
    drawFrom(false);
    // Moves the selection from the drawn card to the first card, leaving one card selected for
    // Discard.
    user()->cardsObj[0]->OnClick();
    ASSERT_TRUE(press(user()->discardCardButton));
    run(0.6);
    EXPECT_FALSE(user()->canDrop());
    EXPECT_FALSE(shown("DropButton"));
}

// One way of dropping and its price in points before the stake is applied. The price rests on the
// moment alone: 20 before the seat's first draw of the round, 40 once it has drawn, even if that
// was in an earlier turn.
struct DropCase {
    const char* what;
    int seats, stake;
    int drawsBefore;  // human turns played out before the drop
    bool afterDraw;   // drop with the drawn card in hand
    int points;
};

class DropCost : public TableComfortsTest, public ::testing::WithParamInterface<DropCase> {};

// Follows one drop from the question to the payout. The same amount, points times stake, must
// appear in the question, the cost of leaving, the human's chips and the coins in the store; 40
// points at a stake of 50 make 2000 in all four.
TEST_P(DropCost, TheDropCostsItsPointsTimesTheStakeAndTheOthersSettleAsBefore) {
    const DropCase& c = GetParam();
    SCOPED_TRACE(c.what);
    UserPrefs::DropAllowed(1);
    load(c.seats, 21, c.stake);
    // Read after the table is loaded, so the difference checked at the end covers the round alone.
    const int64_t coins = UserPrefs::Coins();
    User* u = user();
    // Each warm-up turn draws from the stock and throws the same card back. The hand stays as
    // dealt, but the seat has drawn, which is what raises the price to 40.
    for (int t = 0; t < c.drawsBefore; ++t) {
        ASSERT_TRUE(runToHumanTurn());
        drawFrom(false);
        ASSERT_EQ(u->selectedCards.size(), 1u) << "the drawn card arrives selected";
        ASSERT_TRUE(press(u->discardCardButton));
        run(0.6);
    }
    ASSERT_TRUE(runToHumanTurn());
    if (c.afterDraw) drawFrom(false);
    frame();
    ASSERT_TRUE(u->canDrop());
    EXPECT_EQ(u->dropCost(), c.points);

    // The question tells the points and the coins.
    ASSERT_TRUE(press(eng::Ref<GameObject>(GameObject::find("DropButton"))));
    frame();
    ASSERT_TRUE(tools()->asking());
    // Any markup is stripped first, as it could otherwise stand between the number and its unit
    // and defeat the search.
    const std::string q = eng::plainText(tools()->dropQuestionText->text);
    EXPECT_NE(q.find(std::to_string(c.points) + " points"), std::string::npos) << q;
    EXPECT_NE(q.find(std::to_string(c.points * c.stake) + " coins"), std::string::npos) << q;
    ASSERT_TRUE(press(eng::Ref<GameObject>(GameObject::find("DropYes"))));
    frame();
    EXPECT_TRUE(u->dropped());
    EXPECT_EQ(u->points, c.points);
    EXPECT_NE(board()->currentTurn, u->playerID) << "the turn passed on";
    EXPECT_EQ(GameSettings::exitCost(), c.points * c.stake) << "leaving now settles the drop at once";
    EXPECT_FALSE(u->cardsObj[0]->clickButton()->enabled()) << "the folded hand takes no clicks";

    // The bots play the round out, the human's turns passed over; a bot
    // left alone at a table of two wins at once.
    const int turnsAtDrop = board()->turnsStarted;
    ASSERT_TRUE(runToScoreBoard());
    EXPECT_NE(board()->winner, u->playerID);
    if (c.seats == 2) {
        EXPECT_EQ(board()->winner, 1);
        EXPECT_LE(board()->turnsStarted, turnsAtDrop + 1) << "no turn of a lone bot";
    }
    EXPECT_FALSE(u->declared) << "a dropped hand is not shown as a declaration";
    const auto& chips = ScoreBoard::instance->chips;
    ASSERT_EQ(static_cast<int>(chips.size()), c.seats);
    // The chips are in seat order with the human last, so back() is its entry. The sign is
    // negative because a dropped hand pays.
    EXPECT_EQ(chips.back(), -c.points * c.stake);
    EXPECT_EQ(UserPrefs::Coins(), coins - c.points * c.stake);
    // Every other loser pays its own hand's points, the winner collects it all.
    EXPECT_EQ(RoundRunner::checkSettlement(), std::vector<std::string>{});
    // Whatever the losers pay has to reach the winner: a sum other than zero would mean coins made
    // or lost in the settlement.
    int64_t sum = 0;
    for (int32_t x : chips) sum += x;
    EXPECT_EQ(sum, 0);

    // The score board's row says so.
    eng::Text* note = nullptr;
    for (const auto& ch : ScoreBoard::instance->content->children())
        if (ScoreItem* item = ch->getComponent<ScoreItem>(); item && ch->siblingIndex() == 0) note = item->note.get();
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->go().activeSelf());
    EXPECT_EQ(note->text, c.points == User::kDropPoints ? "Dropped" : "Middle drop");
}

// The coins at stake are 20 x 10 = 200, 40 x 50 = 2000 and 40 x 7 = 280. The middle case also
// covers the two-seat table, where the drop leaves a single bot.
INSTANTIATE_TEST_SUITE_P(
    Cases, DropCost,
    ::testing::Values(DropCase{"before the first draw", 4, 10, 0, false, 20},
                      DropCase{"with the first drawn card in hand", 2, 50, 0, true, 40},
                      DropCase{"a later turn, before drawing", 3, 7, 1, false, 40}));

// ------------------------------------------------------------------ score board

TEST_F(TableComfortsTest, TheScoreBoardTellsTheBestPointsTheLosersHandCouldHaveHad) {
    // Fixed because the note is compared with its English wording.
    UserPrefs::Language("English");
    load(2, 5);
    ASSERT_TRUE(runToHumanTurn());
    setHand({{cv("2C"), cv("9H")}, {cv("3C"), cv("KS"), cv("4C")}},
            {cv("5C"), cv("7D"), cv("8D"), cv("9D"), cv("QH"), cv("QD"), cv("QS"), cv("AH")});
    const int wild = dealer()->joker->cardValue->rank;
    // Worked out before the hand is shown, from the cards alone, so the poor grouping set above
    // does not enter into it.
    const int best = meld::solveHand(user()->handValues(), wild, meld::Throw::None).points;
    BoardManager* bm = board();
    // The end of the round is set by hand, with the bot in seat 1 as winner. The human's hand is
    // then handed in and the board opened, in that order, since its rows report the hands as
    // submitted.
    bm->isDecalred = true;
    bm->winner = 1;
    user()->OnDeclared();
    ScoreBoard::instance->ShowScoreBoard();
    ScoreItem* mine = ScoreBoard::instance->content->child(0)->getComponent<ScoreItem>();
    ScoreItem* bots = ScoreBoard::instance->content->child(1)->getComponent<ScoreItem>();
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->note->text, "best possible: " + std::to_string(best));
    // The solver's figure is the lowest the cards allow, so the player's own grouping can equal it
    // but not go below it.
    EXPECT_GE(user()->points, best);
    EXPECT_FALSE(bots->note->go().activeSelf()) << "only the human's hand";
}

// ------------------------------------------------------------------ layout

struct Rect {
    float l, b, r, t;
    // Two rectangles overlap only if they share more than half a unit on both axes, which leaves
    // touching edges and rounding alone. Spans 0 to 100 and 99.6 to 200 do not count as
    // overlapping; 0 to 100 and 99 to 200 do.
    bool overlaps(const Rect& o) const { return l < o.r - 0.5f && o.l < r - 0.5f && b < o.t - 0.5f && o.b < t - 0.5f; }
};

// Sizes are taken around an object's centre, and both corners go through its transform, so scaled
// parents are included and all rectangles share one space. The min and max keep the sides in order
// if a transform flips them.
Rect rectOf(const GameObject& g) {
    const eng::Vec3 a = g.transformPoint({-g.size.x / 2, -g.size.y / 2, 0});
    const eng::Vec3 c = g.transformPoint({g.size.x / 2, g.size.y / 2, 0});
    return {std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
}

class ComfortLayout : public TableComfortsTest,
                      public ::testing::WithParamInterface<std::tuple<const char*, int>> {};

TEST_P(ComfortLayout, TheToolButtonsAndTheHintCoverNoControlOfTheTable) {
    const auto [language, seats] = GetParam();
    UserPrefs::Language(language);
    UserPrefs::DropAllowed(1);
    load(seats, 9);
    ASSERT_TRUE(runToHumanTurn());
    render::TextMeasurer measurer;  // the real fonts' widths
    frame();
    // The hint has to be open, because its plate is one of the objects checked below.
    ASSERT_TRUE(press(eng::Ref<GameObject>(GameObject::find("HintButton"))));
    frame();
    frame();

    std::vector<std::pair<std::string, Rect>> mine;
    for (const char* name : {"DropButton", "HintButton", "SortButton", "HistoryButton", "HintPlate"}) {
        GameObject* g = GameObject::find(name);
        ASSERT_NE(g, nullptr) << name << " shows";
        mine.emplace_back(name, rectOf(*g));
        // Each caption fits its button.
        if (eng::Text* t = g->getComponentInChildren<eng::Text>(); t && std::string(name) != "HintPlate") {
            EXPECT_LE(eng::TextMetrics::width(*t), g->size.x) << name << " '" << t->text << "'";
        }
    }
    for (size_t i = 0; i < mine.size(); ++i)
        for (size_t j = i + 1; j < mine.size(); ++j)
            EXPECT_FALSE(mine[i].second.overlaps(mine[j].second)) << mine[i].first << " and " << mine[j].first;

    // The table's own controls and plates, the seats, the piles and their
    // captions, and the corner the advertising banner takes.
    std::vector<std::pair<std::string, Rect>> theirs;
    // The controls are looked up below the canvas and need only exist. Whether they show at the
    // moment is not asked, so a button that appears later in the turn must find its place free
    // too.
    GameObject* canvas = GameObject::find("Canvas");
    ASSERT_NE(canvas, nullptr);
    for (const char* name : {"StakePlate", "CoinPlate", "TurnPrompt", "JokerTrans", "Joker", "Stock", "CounterPlate",
                             "DiscardArea", "StockButton", "WasteButton", "GroupButton", "DiscardButton",
                             "DeclareButton", "MeldInfoPanel", "Player", "PointsPlate", "MeldInfoButton",
                             "HandCards"}) {
        GameObject* g = canvas->findChild(name);
        ASSERT_NE(g, nullptr) << name;
        theirs.emplace_back(name, rectOf(*g));
    }
    theirs.emplace_back("the joker's caption", rectOf(*canvas->findChild("Joker")->findChild("CaptionPlate")));
    theirs.emplace_back("the discard caption", rectOf(*canvas->findChild("DiscardArea")->findChild("Caption")));
    // Given as fixed numbers: a square of 64 centred on (-596, 262), reaching from -628 to -564
    // across and from 230 to 294 upwards.
    theirs.push_back({"the settings button", {-596 - 32, 262 - 32, -596 + 32, 262 + 32}});
    // The add-here buttons of a selection, on both of their lines.
    user()->cardsObj[0]->OnClick();
    frame();
    frame();
    for (const auto& r : user()->groupedCards)
        if (GameObject* b = r && r->addHereButton ? r->addHereButton.get() : nullptr; b && b->activeInHierarchy()) {
            Rect a = rectOf(*b);
            theirs.push_back({"an add-here button", a});
            // The button's height comes from rectOf and already includes the hand's scale, while
            // kGap is in the hand's own units and has to be scaled here before the two are added.
            const float up = (a.t - a.b) + HandRow::kGap * 1.2f;  // the hand is drawn 1.2 times larger
            theirs.push_back({"an add-here button's upper line", {a.l, a.b + up, a.r, a.t + up}});
        }
    // One seat is the human's, so there are seats - 1 bots, counted from 0.
    for (int i = 0; i + 1 < seats; ++i) {
        Bot* b = botAt(board(), i);
        ASSERT_NE(b, nullptr);
        for (const char* part : {"Avatar", "NamePlate", "Points", "TurnStatus"})
            if (GameObject* g = b->go().findChild(part)) theirs.emplace_back(std::string("bot ") + part, rectOf(*g));
    }
    // The origin is the middle of the screen, so this is the top right corner, 320 wide and 50
    // high.
    theirs.push_back({"the banner's corner", {eng::kDesignWidth / 2 - 320, eng::kDesignHeight / 2 - 50,
                                              eng::kDesignWidth / 2, eng::kDesignHeight / 2}});
    for (const auto& [n, r] : mine) {
        // Half the design width on either side of the centre is the visible range, so a long
        // caption must not push a button off the screen.
        EXPECT_GE(r.l, -eng::kDesignWidth / 2) << n;
        EXPECT_LE(r.r, eng::kDesignWidth / 2) << n;
        for (const auto& [m, o] : theirs) EXPECT_FALSE(r.overlaps(o)) << n << " covers " << m;
    }
}

// Three languages with two table sizes make six runs, since caption widths change with the
// language and the space taken by bots with the seats.
INSTANTIATE_TEST_SUITE_P(Languages, ComfortLayout,
                         ::testing::Combine(::testing::Values("English", "Hindi", "Gujarati"), ::testing::Values(2, 4)));

}  // namespace
