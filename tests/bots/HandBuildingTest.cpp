// Re-arranging a bot's hand: the within-hand pass, jokers into sequence
// candidates, sets, and the first arrangement after the deal.
#include "bots/BotFixture.h"
#include "core/Enums.h"

namespace bottest {
namespace {

using HandBuildingTest = BotFixture;

TEST_F(HandBuildingTest, WithinHandPassTakesAMissingCardFromANonMeld) {
    meldingGroups();
    group("5S 7S");
    group("6S 6H");  // a two-card set candidate
    analyse();
    bot->CheckWithInGrpForRequiredCards(6);
    EXPECT_TRUE(hasGroup("5S 6S 7S"));
    EXPECT_EQ(groupOf("5S")->meld, Enums::Meld::PrimeRun);
    EXPECT_EQ(text(groupOf("6H")->group), "6H");
}

TEST_F(HandBuildingTest, WithinHandPassNeverTakesFromAMeld) {
    struct Case {
        const char* holder;   // a meld group holding the wanted card
        const char* wanting;  // a group that lists it as missing
        const char* wanted;
    } cases[] = {
        {"6S 6D 6H", "5S 7S", "6S"},  // a set
        {"5S 6S 7S", "4S 6S", "5S"},  // a pure run
        {"9C PJ JC", "10C QC", "JC"},  // a run with a joker
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.holder);
        TearDown();
        SetUp();
        group(c.holder);
        BotCardGroup* wanting = group(c.wanting);
        analyse();
        ASSERT_TRUE(wanting->isRequired(*cardOf(c.wanted)->cardValue));
        bot->CheckWithInGrpForRequiredCards(6);
        BotCardGroup* now = groupOf(c.wanted);
        ASSERT_NE(now, nullptr);
        EXPECT_NE(now, wanting);
        EXPECT_TRUE(now->isMeld());
    }
}

TEST_F(HandBuildingTest, WithinHandPassRunsAtMostSevenTimes) {
    // 5, 7 and 6, 8 of Spade claim each other's middle card on every pass:
    // the 6 and the 7 change groups back and forth.
    BotCardGroup* a = group("5S 7S");
    BotCardGroup* b = group("6S 8S");
    analyse();
    ASSERT_EQ(text(a->missingCards), "6S");
    ASSERT_EQ(text(b->missingCards), "7S");
    eng::LogCapture log;
    bot->CheckWithInGrpForRequiredCards(6);
    EXPECT_EQ(log.count("<color=orange>Checking With in Group</color>"), 7);
    EXPECT_EQ(log.count("<color=red>Force Stoping Recursive Call</color>"), 1);
    EXPECT_EQ(text(a->group), "5S 6S");  // after an odd number of passes
    EXPECT_EQ(text(b->group), "7S 8S");
}

TEST_F(HandBuildingTest, SweepDoesNotVisitGroupsItCreates) {
    // The chain 5, 7 of Spade moves into a new group on every visit; a sweep
    // that visited its own new groups would never end.
    group("5S 7S");
    bot->sweep(&BotCardGroup::CreateSequences);
    ASSERT_EQ(bot->groupedCards.size(), 1u);
    EXPECT_EQ(text(bot->groupedCards.front()->group), "5S 7S");
    EXPECT_FALSE(bot->groupedCards.front()->isRemoved());
}

TEST_F(HandBuildingTest, JokerJoinsTheFirstCandidateOnceThereIsAPureRun) {
    group("5H 7H");
    group("2S 3S 4S");
    group("PJ");
    analyse();
    EXPECT_FALSE(bot->hasRequiredMelding());
    bot->PutJokersInSeq();
    EXPECT_TRUE(hasGroup("5H PJ 7H"));
    EXPECT_EQ(groupOf("5H")->meld, Enums::Meld::SecondRun);
    EXPECT_TRUE(bot->hasRequiredMelding());
}

TEST_F(HandBuildingTest, NoJokerIsPlacedWithoutAPureRun) {
    group("5H 7H");
    group("9C JC");
    group("PJ");
    analyse();
    bot->PutJokersInSeq();
    EXPECT_EQ(text(groupOf("PJ")->group), "PJ");
    EXPECT_EQ(bot->pureSeq, 0);
}

TEST_F(HandBuildingTest, SetsAreBuiltOnlyWithTheRequiredMelding) {
    group("7C");
    group("7S");
    analyse();
    bot->CreatTrio();
    EXPECT_NE(groupOf("7C"), groupOf("7S"));

    TearDown();
    SetUp();
    meldingGroups();
    group("7C");
    group("7S");
    analyse();
    bot->CreatTrio();
    EXPECT_TRUE(hasGroup("7C 7S"));
    EXPECT_TRUE(groupOf("7C")->canBeSet);
    EXPECT_EQ(groupOf("7C")->requiredJoker, 1);
}

TEST_F(HandBuildingTest, CandidatesStayOutOfSuitGroupsAndSets) {
    meldingGroups();
    group("5S 6S");  // sequence candidate
    group("5C");
    group("8S");
    analyse();
    bot->regroupSuitCards();
    bot->TryToMakeSet();
    EXPECT_EQ(text(groupOf("5S")->group), "5S 6S");
    EXPECT_EQ(text(groupOf("8S")->group), "8S");
    EXPECT_EQ(text(groupOf("5C")->group), "5C");
}

TEST_F(HandBuildingTest, DealtRunEndsAsItsOwnPureSequence) {
    // 3, 4, 5 and 9 of Spade: the first pure sweep keeps the Spades whole,
    // the re-arrangement splits off 3, 4, 5.
    table->arrange(cards("3S 2C 4S 7C QC 5S 4D 8D KD 9S 3H 6H JH"), std::nullopt);
    EXPECT_TRUE(hasGroup("3S 4S 5S"));
    EXPECT_EQ(groupOf("3S")->meld, Enums::Meld::PrimeRun);
    BotCardGroup* nine = groupOf("9S");
    ASSERT_NE(nine, nullptr);
    EXPECT_EQ(text(nine->group), "9S");
    EXPECT_EQ(text(nine->discardCard), "9S");
    EXPECT_TRUE(bot->isUpdatedCards);
    EXPECT_EQ(bot->cardsObj.size(), 13u);
}

TEST_F(HandBuildingTest, EveryGroupIsAnalysedWhenTheRearrangementEnds) {
    // No joker and no pure run: the groups the second suit regrouping makes
    // (2, 9 of Club and 3, 7, Jack of Diamond) are analysed all the same and
    // offer their cards, so the high loose Jack goes first.
    table->arrange(cards("QS KS 2C 5C 9C 3D 7D JD 4H 8H 2H 10H 6C"), std::nullopt);
    ASSERT_EQ(bot->pureSeq, 0);
    EXPECT_EQ(text(groupOf("JD")->discardCard), "3D 7D JD");
    EXPECT_EQ(text(groupOf("2C")->discardCard), "2C 9C");
    EXPECT_EQ(groupOf("JD")->requiredJoker, -1);
    HandCard* out = bot->GetDiscadableCard();
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(cardToString(*out->cardValue), "JD");
}

TEST_F(HandBuildingTest, FirstArrangementOrdersGroupsBySuit) {
    // One group per suit, Spade first on screen; the list holds them in
    // creation order. The wild rank is marked but used only by later analyses.
    std::vector<HandCard*> given = table->give(cards("9C 9H 2S KD PJ"));
    seat->OnCardDealt();
    std::vector<std::string> shown;
    for (BotCardGroup* g : bot->displayGroups()) shown.push_back(text(g->displayCards()));
    EXPECT_EQ(shown, (std::vector<std::string>{"2S", "9H", "KD", "9C", "PJ"}));
    EXPECT_EQ(groupsText(), (std::vector<std::string>{"PJ", "9C", "KD", "9H", "2S"}));
    seat->OnJokerSelected(makeCard(2, 9));
    EXPECT_TRUE(cardOf("9C")->cardValue->isJoker());
    EXPECT_TRUE(cardOf("9H")->cardValue->isJoker());
    EXPECT_FALSE(cardOf("KD")->cardValue->isJoker());
    EXPECT_TRUE(seat->cardOf(cardOf("9C"))->jokerImage->activeSelf());
}

TEST_F(HandBuildingTest, TheSceneShowsTheGroupsAfterTheFrame) {
    // The analyses touch no scene object; the frame then shows each group
    // on its display object under the hand, in display order, its cards in
    // the group's order and its stripe in the meld's colour; an emptied
    // group's object is hidden.
    table->arrange(cards("3S 2C 4S 7C QC 5S 4D 8D KD 9S 3H 6H JH"), std::nullopt);
    eng::Engine::frame(1.0 / 15);
    auto onScreen = [&] {
        std::vector<std::string> out;
        for (const auto& ch : seat->handCard->children()) {
            if (!ch->activeSelf()) continue;
            std::vector<Card*> cards;
            for (const auto& c : ch->children())
                if (Card* card = c->getComponent<Card>()) cards.push_back(card);
            out.push_back(text(cards));
        }
        return out;
    };
    std::vector<std::string> model;
    for (BotCardGroup* g : bot->displayGroups()) {
        model.push_back(text(g->displayCards()));
        eng::GameObject* view = seat->viewOf(g);
        ASSERT_TRUE(view);
        for (HandCard* c : g->displayCards()) EXPECT_EQ(seat->cardOf(c)->groupParent.get(), view);
        const eng::Color stripe = view->findChild("Stripe")->getComponent<eng::Image>()->color;
        const meld::Stripe st = g->stripeColor();
        EXPECT_EQ(stripe, (eng::Color{st.r, st.g, st.b, st.a})) << text(g->group);
    }
    EXPECT_EQ(onScreen(), model);
    EXPECT_EQ(groupOf("3S")->stripeColor(), (meld::Stripe{0, 1, 0, 1}));  // a pure sequence

    // Moving every card of a group into another empties it: hidden at once.
    BotCardGroup* nine = groupOf("9S");
    BotCardGroup* run = groupOf("3S");
    run->addCard(cardOf("9S"));
    EXPECT_TRUE(nine->isRemoved());
    eng::Engine::frame(1.0 / 15);
    EXPECT_FALSE(seat->viewOf(nine)->activeSelf());
    model.clear();
    for (BotCardGroup* g : bot->displayGroups()) model.push_back(text(g->displayCards()));
    EXPECT_EQ(onScreen(), model);
}

// Moves card into the group `into` at the end of a frame, after the frame's
// display pass, and has the emptied group recycled in the next frame before
// its display pass: as a turn's routines may.
eng::Co moveAfterTheDisplayPass(StandardPolicy* bot, BotCardGroup* into, HandCard* card) {
    co_await eng::WaitForEndOfFrame{};
    into->addCard(card);
    co_await eng::NextFrame{};
    bot->displayGroups();
}

// Every row of the hand holds cards, and its stripe lies under them: no
// stripe is left where no card is, even of a group recycled before the
// display saw it removed (the score board shows such a hand revealed).
TEST_F(HandBuildingTest, AGroupRecycledBeforeTheDisplaySawItLeavesNoStripeBehind) {
    table->arrange(cards("3S 2C 4S 7C QC 5S 4D 8D KD 9S 3H 6H JH"), std::nullopt);
    eng::Engine::frame(1.0 / 15);
    BotCardGroup* nine = groupOf("9S");
    ASSERT_EQ(nine->group.size(), 1u);
    eng::Ref<eng::GameObject> emptied = seat->viewOf(nine);
    ASSERT_TRUE(emptied && emptied->activeSelf());
    seat->startCoroutine(moveAfterTheDisplayPass(bot, groupOf("3S"), cardOf("9S")));
    eng::Engine::runFrames(3, 1.0 / 15);
    ASSERT_TRUE(nine->isRemoved());
    EXPECT_FALSE(emptied->activeSelf()) << "the emptied group's row is still in the hand";

    seat->revealHand();
    eng::Engine::runFrames(2, 1.0 / 15);
    int rows = 0;
    for (const auto& row : seat->handCard->children()) {
        if (!row->activeSelf() || row->getComponent<Card>()) continue;
        ++rows;
        float lo = 1e9f, hi = -1e9f;
        for (const auto& c : row->children())
            if (c->getComponent<Card>()) {
                lo = std::min(lo, c->localPosition.x - c->size.x / 2);
                hi = std::max(hi, c->localPosition.x + c->size.x / 2);
            }
        ASSERT_LT(lo, hi) << "a row without cards";
        const eng::GameObject* stripe = row->findChild("Stripe");
        ASSERT_NE(stripe, nullptr);
        EXPECT_NEAR(stripe->localPosition.x - stripe->size.x / 2, lo, 0.5f);
        EXPECT_NEAR(stripe->localPosition.x + stripe->size.x / 2, hi, 0.5f);
    }
    EXPECT_EQ(rows, static_cast<int>(bot->displayGroups().size()));
}

TEST_F(HandBuildingTest, TheHiddenHandIsLaidOutWhenItChangesAndEveryFrameOnceRevealed) {
    // Where a fresh layout of every row (its groups first) puts each object.
    auto laidOut = [&] {
        std::vector<float> at;
        for (const auto& ch : seat->handCard->children())
            if (ch->activeSelf())
                if (auto* l = ch->getComponent<eng::HorizontalLayout>()) l->rebuild();
        seat->handCard->getComponent<eng::HorizontalLayout>()->rebuild();
        for (const auto& ch : seat->handCard->children()) {
            at.push_back(ch->localPosition.x);
            for (const auto& c : ch->children()) at.push_back(c->localPosition.x);
        }
        return at;
    };
    auto now = [&] {
        std::vector<float> at;
        for (const auto& ch : seat->handCard->children()) {
            at.push_back(ch->localPosition.x);
            for (const auto& c : ch->children()) at.push_back(c->localPosition.x);
        }
        return at;
    };
    table->arrange(cards("3S 2C 4S 7C QC 5S 4D 8D KD 9S 3H 6H JH"), std::nullopt);
    eng::Engine::frame(1.0 / 15);
    std::vector<float> shown = now();
    EXPECT_EQ(shown, laidOut());
    // A change of the groups is laid out by the next frame.
    groupOf("3S")->addCard(cardOf("9S"));
    eng::Engine::frame(1.0 / 15);
    shown = now();
    EXPECT_EQ(shown, laidOut());

    // Revealed, the hand is a row like any other: spaced apart, and a stale
    // active row without cards shrinks to nothing in the next frame.
    eng::GameObject* stale = eng::GameObject::instantiate(*seat->groupPrefab, seat->handCard.get());
    ASSERT_GT(stale->size.x, 0.f);
    seat->revealHand();
    eng::Engine::frame(1.0 / 15);
    EXPECT_EQ(stale->size.x, 0.f);
    EXPECT_EQ(seat->handCard->getComponent<eng::HorizontalLayout>()->spacing, 28.f);
    shown = now();
    EXPECT_EQ(shown, laidOut());
}

TEST_F(HandBuildingTest, PacedVariantEndsSettled) {
    table->give(cards("3S 4S 5S 9S 2C"));
    eng::Routine r = seat->startCoroutine(seat->updateCo());
    bot->isUpdatedCards = false;
    EXPECT_FALSE(r.done());
    ASSERT_TRUE(eng::Engine::runUntil([&] { return r.done(); }, 3.0));
    EXPECT_TRUE(bot->isUpdatedCards);
}

TEST_F(HandBuildingTest, UnmeldedCardJoinsTwoJokers) {
    meldingGroups();
    group("KS");
    group("PJ");
    group("PJ");
    analyse();
    EXPECT_EQ(bot->findUnmeldedCards(), 3);
    EXPECT_TRUE(hasGroup("PJ KS PJ") || hasGroup("KS PJ PJ") || hasGroup("PJ PJ KS"));
    EXPECT_EQ(groupOf("KS")->meld, Enums::Meld::SecondRun);
    bot->CalculatePoints();
    EXPECT_EQ(bot->points, 0);
}

TEST_F(HandBuildingTest, OfTwoUnmeldedCardsTheFirstIsLeftForTheDiscard) {
    meldingGroups();
    group("5C");
    group("KS");
    group("PJ");
    group("PJ");
    analyse();
    bot->canDiscardCard = false;
    EXPECT_EQ(bot->findUnmeldedCards(), 2);  // not between a draw and a discard: nothing moves
    EXPECT_EQ(text(groupOf("KS")->group), "KS");
    bot->canDiscardCard = true;
    EXPECT_EQ(bot->findUnmeldedCards(), 3);
    EXPECT_EQ(groupOf("KS")->getJokersCount(), 2);
    EXPECT_EQ(text(groupOf("5C")->group), "5C");
}

TEST_F(HandBuildingTest, PointsCountEveryCardWithoutTheRequiredMelding) {
    group("5S PJ 7S");
    group("7C 7D 7H");
    EXPECT_EQ(groupOf("5S")->meld, Enums::Meld::SecondRun);
    EXPECT_EQ(groupOf("7C")->meld, Enums::Meld::Set);
    bot->CalculatePoints();
    EXPECT_EQ(bot->points, 33);

    group("KC QD JH 10S 9C 8D");
    bot->CalculatePoints();
    EXPECT_EQ(bot->points, 80);
    EXPECT_EQ(seat->pointsText->text, "80");
}

}  // namespace
}  // namespace bottest
