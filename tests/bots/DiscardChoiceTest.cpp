// The bot's discard choice: nine rules, the first that yields a card wins.
#include "bots/BotFixture.h"
#include "core/Enums.h"

namespace bottest {
namespace {

// Builds small hands card by card and checks which card the bot throws. The fixture runs analysis,
// candidate collection and choice in that order, since each step reads what the one before left in
// the groups. Tests that need a stale or unanalysed state call the steps themselves. Later tests
// cover the steps around the choice: the discard itself, declaring and the reveal.
class DiscardChoiceTest : public BotFixture {
protected:
    // The state a re-arrangement leaves: analysed groups, candidates collected.
    HandCard* choose() {
        analyse();
        bot->FindDiscardableCards();
        return bot->GetDiscadableCard();
    }
    // Compares by face, so it can't tell two copies of a card apart; tests that care which copy is
    // thrown compare the pointer from choose(). No card becomes "-", which fails an expectation
    // instead of dereferencing null.
    std::string chosen() {
        HandCard* c = choose();
        return c ? cardToString(*c->cardValue) : "-";
    }
};

TEST_F(DiscardChoiceTest, Rule1ThrowsTheSelectedCardWhenItIsUseless) {
    group("5S 9H");
    analyse();
    bot->FindDiscardableCards();
    // The joker arrives after the candidates were collected, so it can only be thrown as the
    // selected card.
    HandCard* joker = table->arrive(makeCard(0, 0));
    joker->cardValue->setJoker(true);
    EXPECT_EQ(bot->GetDiscadableCard(), joker);
    EXPECT_TRUE(bot->selectedCards.empty());
}

TEST_F(DiscardChoiceTest, Rule1PassesOverASelectedCardInAMeld) {
    BotCardGroup* run = group("5S 6S");
    analyse();
    bot->FindDiscardableCards();
    HandCard* drawn = table->arrive(makeCard(4, 7));
    run->addCard(drawn);
    ASSERT_EQ(run->meld, Enums::Meld::PrimeRun);
    group("KD 3C");
    // The drawn 7 completes 5, 6, 7 of Spade, so the selection is dropped and the choice falls to
    // the King, a high candidate.
    HandCard* c = choose();
    EXPECT_NE(c, drawn);
    EXPECT_TRUE(bot->selectedCards.empty());
    EXPECT_EQ(cardToString(*c->cardValue), "KD");
}

TEST_F(DiscardChoiceTest, Rule3FirstTwinBeatsAHighCandidate) {
    std::vector<HandCard*> first = table->give(cards("7D KC"));
    table->group(first);
    group("7D 2S");
    HandCard* c = choose();
    // Both 7s of Diamond are candidates; the pointer shows that the copy in the earlier group
    // goes, ahead of the King beside it.
    EXPECT_EQ(c, first[0]);
}

TEST_F(DiscardChoiceTest, Rule4HighestSuitFirstAmongHighCards) {
    group("10C KH 3S");
    EXPECT_EQ(chosen(), "KH");  // the 3 of Spade, read first, is below 10
}

TEST_F(DiscardChoiceTest, Rule5AnyCandidateButNeverAJoker) {
    group("4C 8H 5S*");
    // Read from the end: the 5 of Spade is wild and skipped, the 8 of Heart comes next, and no
    // natural card reaches 10.
    EXPECT_EQ(chosen(), "8H");
}

TEST_F(DiscardChoiceTest, CandidatesInAProtectedGroupAreSkipped) {
    meldingGroups();
    BotCardGroup* pair = group("KS KH");  // a set candidate with the melding
    BotCardGroup* loose = group("JD 4C");
    analyse();
    ASSERT_TRUE(pair->canBeSet);
    // A stale entry of an earlier analysis: the King of Spade, read first
    // from the end, is now protected.
    loose->discardCard.push_back(cardOf("KS"));
    // Not choose(): a new analysis would rebuild the offered cards and lose the stale King.
    bot->FindDiscardableCards();
    HandCard* c = bot->GetDiscadableCard();
    EXPECT_EQ(cardToString(*c->cardValue), "JD");
}

TEST_F(DiscardChoiceTest, Rule6FirstUnmeldedCardWhenNoCandidateIsLeft) {
    meldingGroups();
    group("KC");  // never analysed, so it offers nothing
    group("5S 6S");
    // Collecting without analyse() leaves no candidates; analysed, the lone King would be offered
    // and an earlier rule would take it.
    bot->FindDiscardableCards();
    eng::LogCapture log;
    HandCard* c = bot->GetDiscadableCard();
    EXPECT_EQ(cardToString(*c->cardValue), "KC");
    EXPECT_TRUE(log.contains("<color=red>Discarding Un Melded Card From Object</coloe>"));
}

TEST_F(DiscardChoiceTest, Rule7BreaksASetCandidateBeforeASequenceCandidate) {
    meldingGroups();
    group("5S 6S");
    group("7C 7H");
    eng::LogCapture log;
    EXPECT_EQ(chosen(), "7C");
    // Rule 6 logs its line even when it finds no card, so this line alone doesn't show which rule
    // decided.
    EXPECT_TRUE(log.contains("<color=red>Discarding Un Melded Card From Object</coloe>"));
    EXPECT_TRUE(log.contains("<color=red>Discarding Card From Possible Set </coloe>"));
    EXPECT_FALSE(log.contains("Possible Sequence"));
}

TEST_F(DiscardChoiceTest, Rule8BreaksASequenceCandidate) {
    meldingGroups();
    group("5S 6S");
    group("PJ");
    eng::LogCapture log;
    EXPECT_EQ(chosen(), "5S");
    EXPECT_TRUE(log.contains("<color=red>Discarding Card From Possible Sequence</coloe>"));
}

TEST_F(DiscardChoiceTest, Rule9IsARandomCardOfAFullyMeldedHand) {
    meldingGroups();
    group("QC KC AC");
    group("PJ 5S*");
    eng::LogCapture log;
    HandCard* c = choose();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(log.contains("<color=red>Discarding Random Card From Object</coloe>"));
    // The pick is random, so only membership in the hand can be checked.
    EXPECT_TRUE(std::any_of(bot->cardsObj.begin(), bot->cardsObj.end(),
                            [c](const HandCardRef& r) { return r.get() == c; }));
}

TEST_F(DiscardChoiceTest, DiscardStepNeedsExactlyOneSelectedCard) {
    group("5S 9H");
    seat->canDiscardCard = bot->canDiscardCard = true;
    bot->addSelectedCards(cardOf("5S"));
    bot->addSelectedCards(cardOf("9H"));
    eng::LogCapture log;
    seat->OnDiscardCard();
    EXPECT_TRUE(log.contains("Multiple Cards Are Selected for Discarding"));
    // A refused discard keeps the step open and both cards in hand.
    EXPECT_TRUE(bot->canDiscardCard);
    EXPECT_EQ(bot->cardsObj.size(), 2u);
}

TEST_F(DiscardChoiceTest, DeclaringNeedsTheSeatsTurn) {
    meldingGroups();
    group("QC KC AC");
    bot->CalculatePoints();
    ASSERT_EQ(bot->points, 0);
    table->board()->currentTurn = 2;
    seat->observe();  // the policy sees whose turn it is
    EXPECT_FALSE(bot->canDeclare());
    table->board()->currentTurn = 1;
    seat->observe();
    EXPECT_TRUE(bot->canDeclare());
    // Not at 0 points: after the draw, at most one unmelded natural card.
    group("9S");
    group("PJ");
    bot->CalculatePoints();
    EXPECT_FALSE(bot->canDeclare());
    // With a discard due, the 9 of Spade may be left over as the card to throw, and the printed
    // joker doesn't count. The 4 of Spade then makes two loose natural cards, one too many.
    bot->canDiscardCard = true;
    EXPECT_TRUE(bot->canDeclare());
    group("4S");
    EXPECT_FALSE(bot->canDeclare());
}

TEST_F(DiscardChoiceTest, RevealPutsUnmeldedJokersIntoTheFirstSetOrRun) {
    meldingGroups();
    group("7C 7D 7H");
    group("PJ");
    group("PJ");
    seat->DeclaredGame();
    EXPECT_TRUE(bot->declared);
    BotCardGroup* set = groupOf("7C");
    // Both jokers go to the same set, which stays a set with five cards; the earlier group of the
    // 2 of Heart gets none.
    EXPECT_EQ(set->getJokersCount(), 2);
    EXPECT_EQ(set->meld, Enums::Meld::Set);
    EXPECT_EQ(groupOf("2H")->getJokersCount(), 0);
}

TEST_F(DiscardChoiceTest, LateDeclarationChangesNothing) {
    // The board already has a declared winner, so this seat's declaration must neither replace it
    // nor mark the bot as declared.
    table->board()->isDecalred = true;
    table->board()->winner = 2;
    seat->OnDeclared();
    EXPECT_EQ(table->board()->winner, 2);
    EXPECT_FALSE(bot->declared);
}

}  // namespace
}  // namespace bottest
