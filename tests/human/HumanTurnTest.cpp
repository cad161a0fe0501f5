// The human's turn: drawing, discarding, their refusals, and declaring.
#include "bots/Bot.h"
#include "human/DropZone.h"
#include "table/GameTableFixture.h"

using namespace tabletest;

// Plays the human seat's turn on a loaded table and checks the hand, the two piles, the buttons
// and the turn index after each step. A test calls start to reach the human's turn, then presses
// buttons or calls the handlers behind them; direct calls reach a handler even when its button is
// hidden, so its own refusal is tested. A moved card takes time to fly, so land must come before
// the hand or waste is counted. The declaring tests replace the dealt cards through setHand, which
// makes the points known in advance.
class TurnTest : public GameTable {
protected:
    // A failed ASSERT in a helper returns from the helper only, so the calling test would still go
    // on. With two seats the human is followed by a bot at turn index 1; with one seat no bot
    // plays.
    void start(int seats) {
        load(seats);
        ASSERT_TRUE(runToHumanTurn());
        ASSERT_EQ(board()->currentTurn, user()->playerID);
    }
    CardGroup* group(size_t i) { return i < user()->groupedCards.size() ? user()->groupedCards[i].get() : nullptr; }
    // Waits until a flying card has landed.
    void land() { ASSERT_TRUE(runUntil([] { return !User::instance->cardInFlight(); }, 3)); }
};

TEST_F(TurnTest, TurnStartOffersOnlyTheDrawButtons) {
    start(2);
    User* u = user();
    EXPECT_TRUE(u->canDrawCard);
    EXPECT_FALSE(u->canDiscardCard);
    EXPECT_TRUE(visible(u->newCardButton));
    EXPECT_TRUE(visible(u->faceupCardButton));
    EXPECT_FALSE(visible(u->discardCardButton));
    EXPECT_TRUE(visible(u->turnStatus));
    // One selected card before drawing: no discard button, and discarding refuses.
    u->removeAllSelectedCards();
    u->cardsObj[0]->OnClick();
    EXPECT_FALSE(visible(u->discardCardButton));
    u->OnDiscardCard();
    // Gives a card that was wrongly thrown the time to land, so that the unchanged counts of 13
    // and 1 mean a real refusal.
    run(1);
    EXPECT_EQ(u->cardsObj.size(), 13u);
    EXPECT_EQ(waste()->wastePile.size(), 1u);
}

TEST_F(TurnTest, StockButtonTwiceDrawsOnceAndTheCardArrivesAloneAndSelected) {
    start(2);
    User* u = user();
    const int stock = dealer()->deck->getDeckCount();
    // The stock serves from index 0, so this is the value the drawn card must carry. It has to be
    // read before the press, which takes it off the list.
    const CardValueRef top = dealer()->deck->cardValuesList[0];
    std::vector<std::vector<std::string>> before;
    for (auto& g : u->groupedCards) before.push_back(shown(g.get()));

    ASSERT_TRUE(press(u->newCardButton));
    u->OnDrawFromStockPile();  // a second press in the same turn
    EXPECT_EQ(dealer()->deck->getDeckCount(), stock - 1);
    // Both flags switch at the press itself, while the card is still in flight, so they are
    // checked before landing.
    EXPECT_FALSE(u->canDrawCard);
    EXPECT_TRUE(u->canDiscardCard);
    land();
    run(0.2);
    // Counted again after landing, because a second draw that was merely delayed would show only
    // now.
    EXPECT_EQ(dealer()->deck->getDeckCount(), stock - 1);
    ASSERT_EQ(u->cardsObj.size(), 14u);
    Card* drawn = u->cardsObj.back().get();
    EXPECT_EQ(drawn->cardValue, top);
    EXPECT_TRUE(drawn->isFaceUp);
    ASSERT_EQ(u->selectedCards.size(), 1u);
    EXPECT_EQ(u->selectedCards[0].get(), drawn);
    EXPECT_EQ(drawn->card_image->go().localPosition.y, 40.f);  // shown raised
    CardGroup* last = u->groupedCards.back().get();
    EXPECT_EQ(groupOf(drawn), last);
    EXPECT_EQ(last->group.size(), 1u);
    EXPECT_FALSE(visible(u->newCardButton));
    EXPECT_FALSE(visible(u->faceupCardButton));
    EXPECT_TRUE(visible(u->discardCardButton));

    // Discarding it leaves the earlier groups as they were and ends the turn.
    ASSERT_TRUE(press(u->discardCardButton));
    land();
    frame();  // the turn routine sees the end of the turn
    std::vector<std::vector<std::string>> after;
    for (auto& g : u->groupedCards) after.push_back(shown(g.get()));
    // Equality also means that the drawn card's own group is gone and not left behind empty, which
    // would add an entry to the list.
    EXPECT_EQ(after, before);
    EXPECT_EQ(waste()->getCardValue(), top);
    EXPECT_EQ(u->cardsObj.size(), 13u);
    EXPECT_TRUE(u->isPlayed);
    EXPECT_FALSE(u->canDiscardCard);
    EXPECT_EQ(board()->currentTurn, 1);  // the bot's turn
    EXPECT_FALSE(visible(u->turnStatus));
}

TEST_F(TurnTest, DiscardRefusesTwoSelectedCardsAndASecondPressWhileFlying) {
    start(2);
    User* u = user();
    ASSERT_TRUE(press(u->faceupCardButton));  // take the waste card
    land();
    EXPECT_TRUE(waste()->wastePile.empty());
    // Whatever the draw left selected is cleared, so that the two cards added next are the whole
    // selection.
    u->removeAllSelectedCards();
    u->addSelectedCards(u->cardsObj[0].get());
    u->addSelectedCards(u->cardsObj[1].get());
    EXPECT_FALSE(visible(u->discardCardButton));
    u->OnDiscardCard();
    run(1);
    EXPECT_EQ(u->cardsObj.size(), 14u);
    EXPECT_TRUE(waste()->wastePile.empty());

    u->removeAllSelectedCards();
    Card* c = u->cardsObj[2].get();
    u->addSelectedCards(c);
    // The value is held on its own because the card leaves the hand, and it is still needed to
    // recognise the card on the waste pile.
    CardValueRef v = c->cardValue;
    u->OnDiscardCard();
    u->OnDiscardCard();  // pressed again before the card has landed
    land();
    // Leaves time for a second flight to finish: had both calls thrown a card, the waste would
    // hold 2 and the hand 12 instead of 1 and 13.
    run(0.5);
    ASSERT_EQ(waste()->wastePile.size(), 1u);
    EXPECT_EQ(waste()->wastePile[0], v);
    EXPECT_EQ(u->cardsObj.size(), 13u);
    EXPECT_EQ(board()->currentTurn, 1);
}

TEST_F(TurnTest, DrawingFromAnEmptyWastePileKeepsTheDrawButtons) {
    eng::LogCapture log;
    start(2);
    User* u = user();
    while (waste()->drawCard()) {
    }
    // Drops what was logged while dealing and emptying the pile, so that the message looked for
    // can only come from the press.
    log.clear();
    ASSERT_TRUE(press(u->faceupCardButton));
    EXPECT_TRUE(log.contains("No More Cards"));
    EXPECT_TRUE(u->canDrawCard);
    EXPECT_FALSE(u->canDiscardCard);
    run(0.5);
    EXPECT_TRUE(visible(u->newCardButton));
    EXPECT_TRUE(visible(u->faceupCardButton));
    EXPECT_EQ(u->cardsObj.size(), 13u);
    ASSERT_TRUE(press(u->newCardButton));  // the stock still serves
    land();
    EXPECT_EQ(u->cardsObj.size(), 14u);
}

TEST_F(TurnTest, OutsideTheHumansTurnTheDrawButtonsRefuse) {
    start(2);
    User* u = user();
    ASSERT_TRUE(press(u->newCardButton));
    land();
    // The drawn card is still selected, so this throws it and passes the turn without any further
    // selection.
    ASSERT_TRUE(press(u->discardCardButton));
    land();
    ASSERT_EQ(board()->currentTurn, 1);
    const int stock = dealer()->deck->getDeckCount();
    u->OnDrawFromStockPile();
    u->OnDrawFromWastePile();
    EXPECT_EQ(u->cardsObj.size(), 13u);
    // A draw lowers the stock count at once, so no waiting is needed to see that none was made.
    EXPECT_EQ(dealer()->deck->getDeckCount(), stock);
    // Grouping still works while another seat plays.
    u->removeAllSelectedCards();
    u->addSelectedCards(u->cardsObj[0].get());
    u->addSelectedCards(u->cardsObj[1].get());
    const size_t groups = u->groupedCards.size();
    u->OnGroupCards();
    // The new group adds one, while a source group that loses its last card disappears, so the
    // count depends on how the deal was grouped. Only bounds can be checked here; the shared group
    // below is the exact test.
    EXPECT_GE(u->groupedCards.size(), 1u);
    EXPECT_LE(u->groupedCards.size(), groups + 1);
    EXPECT_EQ(groupOf(u->cardsObj[0].get()), groupOf(u->cardsObj[1].get()));
}

// ---------------------------------------------------------------- declaring

namespace {
// Required melding: a pure run and a run with a joker, plus a set.
std::vector<std::vector<CardValueRef>> meldedHand() {
    // The groups hold 3 + 3 + 3 + 4 = 13 cards, with the joker standing for 8S. As the melding is
    // reached, only cards added outside these groups count points.
    return {{cv("4H"), cv("5H"), cv("6H")},
            {cv("7S"), cv("PJ"), cv("9S")},
            {cv("QD"), cv("QC"), cv("QS")},
            {cv("2D"), cv("3D"), cv("4D"), cv("5D")}};
}
}  // namespace

TEST_F(TurnTest, DeclaringAfterDrawingDiscardsTheOneLooseCardAndWins) {
    start(1);
    User* u = user();
    ASSERT_TRUE(press(u->newCardButton));
    land();
    setHand(meldedHand(), {cv("KC")});  // 14 cards, one unmelded
    // With this flag set, as after a draw, one loose card does not bar declaring: KC leaves 10
    // points and canDeclare still holds. The points are recalculated after the flag is set, so
    // that the button is judged with it.
    u->canDiscardCard = true;
    u->CalculatePoints();
    EXPECT_EQ(u->points, 10);
    EXPECT_TRUE(u->canDeclare());
    ASSERT_TRUE(visible(u->declareButton));

    ASSERT_TRUE(press(u->declareButton));
    EXPECT_TRUE(board()->isDecalred);
    EXPECT_EQ(board()->winner, u->playerID);
    EXPECT_TRUE(u->declared);
    EXPECT_FALSE(visible(u->declareButton));
    eng::GameObject* badge = eng::GameObject::find("DeclareBadge");
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->parent()->children().back().get(), badge) << "drawn above the piles";
    // This reference turns false once the object is destroyed, whereas the raw pointer could no
    // longer be used after the badge has gone.
    eng::Ref<eng::GameObject> badgeRef(badge);
    land();
    run(0.2);
    // The loose KC went to the waste: 14 - 1 = 13 cards, and its 10 points went with it.
    EXPECT_EQ(u->cardsObj.size(), 13u);
    EXPECT_EQ(cardToString(*waste()->getCardValue()), "KC");
    EXPECT_EQ(u->points, 0);
    EXPECT_EQ(u->pointsText->text, "0");
    for (auto& r : u->cardsObj) {
        EXPECT_FALSE(r->clickButton()->enabled());
        EXPECT_FALSE(r->draggable()->enabled());
    }
    for (auto& g : u->groupedCards) EXPECT_FALSE(g->go().getComponent<DropZone>()->enabled());
    run(1);
    EXPECT_FALSE(badgeRef);  // the badge lives one second
    // A declared hand can no longer be changed.
    u->cardsObj[0]->OnClick();
    EXPECT_FALSE(u->cardsObj[0]->clickButton()->enabled());
}

TEST_F(TurnTest, DeclaringKeepsAnUnmeldedJoker) {
    start(1);
    User* u = user();
    ASSERT_TRUE(press(u->newCardButton));
    land();
    setHand(meldedHand(), {cv("PJ")});
    u->canDiscardCard = true;
    u->CalculatePoints();
    ASSERT_TRUE(visible(u->declareButton));
    ASSERT_TRUE(press(u->declareButton));
    run(1);
    // A joker counts nothing, so the hand is at 0 without a discard and keeps all 14 cards.
    EXPECT_EQ(u->cardsObj.size(), 14u);
    EXPECT_TRUE(u->declared);
    EXPECT_EQ(u->points, 0);
}

TEST_F(TurnTest, BeforeDrawingAHandWorthNothingCanBeDeclared) {
    start(1);
    User* u = user();
    setHand({{cv("4H"), cv("5H"), cv("6H")}, {cv("7S"), cv("PJ"), cv("9S")}, {cv("QD"), cv("QC"), cv("QS")}},
            {cv("PJ"), cv("PJ"), cv("PJ"), cv("PJ")});
    // No card has been drawn, so none can be thrown to lower the points; the 9 melded cards and 4
    // jokers must already count 0.
    EXPECT_FALSE(u->canDiscardCard);
    EXPECT_EQ(u->points, 0);
    EXPECT_TRUE(u->canDeclare());
    EXPECT_TRUE(visible(u->declareButton));
    // One point more and it is not offered.
    setHand({{cv("4H"), cv("5H"), cv("6H")}, {cv("7S"), cv("PJ"), cv("9S")}, {cv("QD"), cv("QC"), cv("QS")}},
            {cv("2C")});
    EXPECT_FALSE(u->canDeclare());
    EXPECT_FALSE(visible(u->declareButton));
}

TEST_F(TurnTest, AfterABotDeclaresTheButtonShowsTheHandAndTheWinnerStays) {
    start(2);
    User* u = user();
    Bot* bot = botAt(board(), 0);
    ASSERT_NE(bot, nullptr);
    // Sets by hand the state a bot's declaration leaves on the board and in its policy. It must be
    // in place before the human is notified, and seat 1 is the winner to be kept.
    board()->isDecalred = true;
    board()->winner = 1;
    bot->policy().declared = true;
    u->OnBotDecalredGame();
    EXPECT_TRUE(visible(u->declareButton));
    // Rearranging keeps the button.
    u->removeAllSelectedCards();
    u->addSelectedCards(u->cardsObj[0].get());
    u->OnGroupCards();
    EXPECT_TRUE(visible(u->declareButton));
    // Read after grouping, since moving a card between groups can change the points.
    const int points = u->points;
    ASSERT_TRUE(press(u->declareButton));
    // After a bot's win the press only marks the human's hand as declared: no card is thrown, and
    // the points and winner stay.
    EXPECT_EQ(board()->winner, 1);
    EXPECT_TRUE(u->declared);
    EXPECT_EQ(u->points, points);
    EXPECT_EQ(u->cardsObj.size(), 13u);
}

TEST_F(TurnTest, APressLeftOverAfterTheTurnPassedDoesNotDeclare) {
    start(2);
    User* u = user();
    ASSERT_TRUE(press(u->newCardButton));
    land();
    setHand(meldedHand(), {cv("KC")});
    u->canDiscardCard = true;
    u->CalculatePoints();
    ASSERT_TRUE(visible(u->declareButton));
    // The turn passes (as after a discard) while the button is still shown.
    u->canDiscardCard = false;
    board()->currentTurn = 1;
    u->OnDeclared();
    EXPECT_FALSE(board()->isDecalred);
    EXPECT_FALSE(u->declared);
}
