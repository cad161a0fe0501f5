// Groups of the human's hand on the real table: moves, destruction,
// classification, the add-here buttons, spacing and points.
#include "art/TableArt.h"
#include "core/Enums.h"
#include "table/GameTableFixture.h"

using namespace tabletest;

// Fixture for the human's hand on a loaded table. A test normally replaces the dealt cards through
// setHand, acts through User's selection and button handlers, then checks three things that must
// agree: the groupedCards list, the scene objects and what the groups show.
class HandTest : public GameTable {
protected:
    // The base SetUp has to run before load. A fatal failure here keeps the test body from
    // running, so tests can rely on it being the human's turn.
    void SetUp() override {
        GameTable::SetUp();
        load(1);
        ASSERT_TRUE(runToHumanTurn());
    }
    // Looks the group up by its present position and gives null past the end. Positions shift when
    // an emptied group leaves the list, so a test that must follow one group keeps the pointer
    // instead of the index.
    CardGroup* group(size_t i) { return i < user()->groupedCards.size() ? user()->groupedCards[i].get() : nullptr; }
};

TEST_F(HandTest, DealtHandIsGroupedBySuitWithPrintedJokersFirstAndWildJokersMarked) {
    User* u = user();
    ASSERT_EQ(u->cardsObj.size(), 13u);
    // Starting below 0 lets suit 0, the printed jokers, pass the first comparison. Since each
    // later suit must be strictly greater, no suit can be split over two groups.
    int lastSuit = -1;
    size_t cards = 0;
    for (auto& r : u->groupedCards) {
        CardGroup* g = r.get();
        ASSERT_NE(g, nullptr);
        ASSERT_FALSE(g->group.empty());
        int suit = g->group[0]->cardValue->suit;
        EXPECT_GT(suit, lastSuit);
        for (auto& c : g->group) EXPECT_EQ(c->cardValue->suit, suit);
        lastSuit = suit;
        cards += g->group.size();
        EXPECT_NE(g->meld, Enums::Meld::None);
    }
    // The group sizes must add up to the whole hand, so a card left out of the grouping shows
    // here.
    EXPECT_EQ(cards, 13u);
    const int wild = dealer()->joker->cardValue->rank;
    for (auto& r : u->cardsObj) {
        Card* c = r.get();
        EXPECT_TRUE(c->isFaceUp);
        // A printed joker counts by its suit 0, any other card by sharing the rank of the dealer's
        // joker. The joker image is wanted only for the second kind.
        EXPECT_EQ(c->cardValue->isJoker(), c->cardValue->suit == 0 || c->cardValue->rank == wild);
        EXPECT_EQ(c->jokerImage->activeSelf(), c->cardValue->suit != 0 && c->cardValue->rank == wild);
        EXPECT_TRUE(c->clickButton()->enabled());
        EXPECT_TRUE(c->draggable()->enabled());
    }
}

TEST_F(HandTest, MovingTheOnlyCardOfAGroupDestroysItAndReclassifiesTheOther) {
    setHand({{cv("4H"), cv("5H")}, {cv("6H")}, {cv("9C"), cv("KS")}});
    CardGroup* a = group(1);
    CardGroup* b = group(0);
    // The raw pointer cannot tell when the group dies; the Ref turns false once the object is
    // gone.
    eng::Ref<CardGroup> aRef(a);
    EXPECT_EQ(b->meld, Enums::Meld::DeadWood);
    EXPECT_EQ(b->stripe->color, eng::Color::white());
    Card* six = findCard("6H");
    // OnAddHereClick moves the current selection, so it is cleared first to make sure that only
    // the six travels.
    user()->removeAllSelectedCards();
    user()->addSelectedCards(six);
    user()->OnAddHereClick(b);
    EXPECT_EQ(groupOf(six), b);
    EXPECT_EQ(b->meld, Enums::Meld::PrimeRun);
    EXPECT_EQ(b->stripe->color, (eng::Color{0, 1, 0, 1}));
    EXPECT_EQ(shown(b), (std::vector<std::string>{"4H", "5H", "6H"}));
    EXPECT_EQ(b->points, 15);
    ASSERT_EQ(user()->groupedCards.size(), 2u);  // A left the hand at once
    // Removal has two steps: the list drops the group during the click, while the object is
    // checked only after a frame has run.
    frame();
    EXPECT_FALSE(aRef);  // and its object is gone
    EXPECT_EQ(six->go().parent(), &b->go());
}

TEST_F(HandTest, JokerFillsTheGapAndIsShownInIt) {
    setHand({{cv("4H"), cv("6H")}, {cv("PJ")}});
    CardGroup* g = group(0);
    Card* pj = findCard("PJ");
    user()->removeAllSelectedCards();
    user()->addSelectedCards(pj);
    user()->OnAddHereClick(g);
    EXPECT_EQ(g->meld, Enums::Meld::SecondRun);
    // Same green as a pure run but with alpha 180, so a run that needs a joker looks paler than
    // one without.
    EXPECT_EQ(g->stripe->color, eng::Color::rgba8(0, 255, 0, 180));
    EXPECT_EQ(shown(g), (std::vector<std::string>{"4H", "PJ", "6H"}));
    // The list itself stays in group order.
    std::vector<std::string> order;
    for (auto& c : g->group) order.push_back(cardToString(*c->cardValue));
    // The joker leads the list although it was added last, while the display puts it between 4H
    // and 6H. Code that needs the order on screen must not read it from the list.
    EXPECT_EQ(order, (std::vector<std::string>{"PJ", "4H", "6H"}));

    // An Ace-low run is shown Ace first.
    setHand({{cv("2C"), cv("3C"), cv("AC")}});
    EXPECT_EQ(group(0)->meld, Enums::Meld::PrimeRun);
    EXPECT_EQ(shown(group(0)), (std::vector<std::string>{"AC", "2C", "3C"}));
}

TEST_F(HandTest, AddHereShowsOnEveryGroupWithoutASelectedCard) {
    setHand({{cv("4H"), cv("5H")}, {cv("9C")}, {cv("KS"), cv("KD")}});
    User* u = user();
    u->removeAllSelectedCards();
    u->addSelectedCards(findCard("5H"));
    EXPECT_FALSE(group(0)->addHereButton->activeSelf());
    EXPECT_TRUE(group(1)->addHereButton->activeSelf());
    EXPECT_TRUE(group(2)->addHereButton->activeSelf());
    EXPECT_FALSE(visible(u->GroupCardButton));
    u->addSelectedCards(findCard("KS"));
    // With cards of groups 0 and 2 selected, only group 1 could still take the whole selection as
    // newcomers. Two selected cards also bring up the group button and rule out discarding.
    EXPECT_FALSE(group(2)->addHereButton->activeSelf());
    EXPECT_TRUE(visible(u->GroupCardButton));
    EXPECT_FALSE(visible(u->discardCardButton));
    u->removeAllSelectedCards();
    for (size_t i = 0; i < 3; ++i) EXPECT_FALSE(group(i)->addHereButton->activeSelf());
    EXPECT_FALSE(visible(u->GroupCardButton));

    // The add-here button itself moves the selection into its group.
    u->addSelectedCards(findCard("9C"));
    ASSERT_TRUE(press(group(2)->addHereButton));
    EXPECT_EQ(groupOf(findCard("9C")), group(1));  // the 9C group is gone: KS KD... is now second
    EXPECT_EQ(u->groupedCards.size(), 2u);
}

TEST_F(HandTest, GroupButtonMakesANewLastGroupFromTheSelection) {
    setHand({{cv("4H"), cv("5H"), cv("9C")}, {cv("KS")}});
    User* u = user();
    u->removeAllSelectedCards();
    u->addSelectedCards(findCard("9C"));
    u->addSelectedCards(findCard("KS"));
    ASSERT_TRUE(press(u->GroupCardButton));
    ASSERT_EQ(u->groupedCards.size(), 2u);  // the emptied KS group went away
    EXPECT_EQ(shown(group(1)), (std::vector<std::string>{"9C", "KS"}));
    // The new group must be last among the scene children as well as in the list.
    EXPECT_EQ(group(1)->go().siblingIndex(), u->handCard->childCount() - 1);
    EXPECT_EQ(shown(group(0)), (std::vector<std::string>{"4H", "5H"}));
    EXPECT_TRUE(u->selectedCards.empty());
    // Nothing selected: the group button does nothing.
    u->OnGroupCards();
    EXPECT_EQ(u->groupedCards.size(), 2u);
}

TEST_F(HandTest, SpacingFollowsTheNumberOfGroups) {
    // The pairs sit on both sides of each step: 5 to 6, 7 to 8, 10 to 11 and 14 to 15. The spacing
    // is not steadily tighter: it goes from -45 at 14 groups back to -25 at 15.
    const std::pair<int, float> table[] = {{0, 5},    {5, 5},    {6, -15},  {7, -15},  {8, -35}, {10, -35},
                                           {11, -45}, {14, -45}, {15, -25}, {20, -25}};
    for (auto [groups, spacing] : table) EXPECT_EQ(User::spacingFor(groups), spacing) << groups;

    std::vector<std::vector<CardValueRef>> eight;
    for (const char* t : {"2C", "4C", "6C", "8C", "2D", "4D", "6D", "8D"}) eight.push_back({cv(t)});
    setHand(eight);
    ASSERT_EQ(user()->groupedCards.size(), 8u);
    EXPECT_EQ(user()->handCard->getComponent<eng::HorizontalLayout>()->spacing, -35.f);
    // Going from eight groups to five must widen the spacing again, from -35 to 5.
    setHand({{cv("2C")}, {cv("3C")}, {cv("4C")}, {cv("5C")}, {cv("6C")}});
    EXPECT_EQ(user()->handCard->getComponent<eng::HorizontalLayout>()->spacing, 5.f);
}

TEST_F(HandTest, PointsCountOnlyUnmeldedCardsOnceTheRequiredMeldingIsThere) {
    User* u = user();
    // Pure run, run with a joker, two sets; loose 9C and KD.
    setHand({{cv("4H"), cv("5H"), cv("6H")},
             {cv("7S"), cv("PJ"), cv("9S")},
             {cv("QD"), cv("QC"), cv("QS")},
             {cv("3D"), cv("3C"), cv("3S")}},
            {cv("9C"), cv("KD")});
    EXPECT_TRUE(u->hasRequiredMelding());
    // Only the loose cards count: 9 for 9C and 10 for KD. The twelve melded cards add nothing.
    EXPECT_EQ(u->points, 19);
    EXPECT_EQ(u->pointsText->text, "19");
    EXPECT_EQ(u->pureRunCheckbox->getComponent<eng::Image>()->color, eng::Color::green());
    EXPECT_EQ(u->seconRunCheckbox->getComponent<eng::Image>()->color, eng::Color::green());

    // All melds but no pure run: the whole hand counts, capped at 80.
    setHand({{cv("7S"), cv("PJ"), cv("9S")}, {cv("QD"), cv("QC"), cv("QS")}, {cv("KD"), cv("KC"), cv("KS")},
             {cv("JD"), cv("JC"), cv("JS")}});
    EXPECT_FALSE(u->hasRequiredMelding());
    // The joker adds 0, so the sum is 16 + 30 + 30 + 30 = 106, which the cap brings down to 80.
    EXPECT_EQ(u->points, 80);
    EXPECT_EQ(u->pointsText->text, "80");
    setHand({{cv("7S"), cv("PJ"), cv("9S")}, {cv("2D"), cv("2C"), cv("2S")}});
    // Below the cap the plain sum stands: 7 + 0 + 9 for the run and 6 for the twos.
    EXPECT_EQ(u->points, 22);

    // A pure run and a set only: the second mark stays yellow, no declaring.
    setHand({{cv("4H"), cv("5H"), cv("6H")}, {cv("QD"), cv("QC"), cv("QS")}, {cv("2C")}});
    EXPECT_EQ(u->pureRunCheckbox->getComponent<eng::Image>()->color, eng::Color::green());
    EXPECT_EQ(u->seconRunCheckbox->getComponent<eng::Image>()->color, eng::Color::yellow());
    // Not met reads as not met by its shape too: a cross, not a tinted tick.
    EXPECT_EQ(u->pureRunCheckbox->getComponent<eng::Image>()->sprite, art::checkMark());
    EXPECT_EQ(u->seconRunCheckbox->getComponent<eng::Image>()->sprite, art::crossMark());
    EXPECT_NE(art::checkMark(), art::crossMark());
    EXPECT_FALSE(visible(u->declareButton));
    // Without a second run even the melded cards count: 15 + 30 + 2.
    EXPECT_EQ(u->points, 47);

    // The meld panel shows for three seconds.
    u->ShowMeldInfo();
    EXPECT_TRUE(u->meldInfoPanel->activeSelf());
    // The two waits fall on either side of the limit, at about 2.8 and 3.2 seconds.
    run(2.8);
    EXPECT_TRUE(u->meldInfoPanel->activeSelf());
    run(0.4);
    EXPECT_FALSE(u->meldInfoPanel->activeSelf());
}
