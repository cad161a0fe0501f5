// The stock and the waste pile, card objects and the card model.
#include "table/CardModel.h"
#include "table/GameTableFixture.h"

using namespace tabletest;

// Checks how cards map to face pictures, then how the stock, the waste pile and card objects
// behave on a real table with one human. The first test calls CardModel's static functions without
// a scene; the rest load the table through the fixture. Tests that touch the piles or the hand
// first wait for the human's turn, so the deal is over before they swap in known cards.
TEST(CardModelFaces, IndexBySuitAndRank) {
    // The suited results fit (suit - 1) * 13 + rank - 2: here 2 * 13 + 10 = 36.
    EXPECT_EQ(CardModel::faceIndex(3, 12), 36);  // Queen of Heart
    EXPECT_EQ(CardModel::faceIndex(1, 2), 0);
    EXPECT_EQ(CardModel::faceIndex(1, 14), 12);
    EXPECT_EQ(CardModel::faceIndex(4, 14), 51);
    EXPECT_EQ(CardModel::faceIndex(0, 0), 52);
    // Suit 0 gives 52 whatever the rank, while a suit outside 0 to 4 gives -1.
    EXPECT_EQ(CardModel::faceIndex(0, 9), 52);
    EXPECT_EQ(CardModel::faceIndex(5, 2), -1);
    EXPECT_EQ(CardModel::faceIndex(-1, 2), -1);
    EXPECT_EQ(CardModel::getSuit(1), "Club");
    EXPECT_EQ(CardModel::getSuit(4), "Spade");
    EXPECT_EQ(CardModel::getSuit(7), "7");
    EXPECT_EQ(CardModel::getRank(0), "Joker");
    EXPECT_EQ(CardModel::getRank(11), "Jack");
    EXPECT_EQ(CardModel::getRank(14), "Ace");
    EXPECT_EQ(CardModel::getRank(15), "<color=red>NC</color>");
    EXPECT_EQ(CardModel::getRank(9), "9");
}

class PileTest : public GameTable {};

TEST_F(PileTest, CardModelGivesTheChosenSetAndNothingOutsideIt) {
    load(1);
    frame();
    CardModel* m = CardModel::instance;
    ASSERT_NE(m, nullptr);
    // Four suits of 13 faces plus the printed joker at index 52.
    ASSERT_EQ(m->cardFaces.size(), 53u);
    EXPECT_EQ(m->getCardFace(3, 12), m->cardFaces[36]);
    EXPECT_EQ(m->getCardFace(0, 0), m->cardFaces[52]);
    // Suit 5 has index -1, which must end as null and not as a read outside the vector.
    EXPECT_EQ(m->getCardFace(5, 2), nullptr);
    EXPECT_NE(m->getCardBack(), nullptr);
}

TEST_F(PileTest, StockHidesWhenItsLastCardIsDrawnAndRefusesWhenEmpty) {
    eng::LogCapture log;
    load(1);
    ASSERT_TRUE(runToHumanTurn());
    Stock* s = Stock::instance;
    EXPECT_TRUE(s->stock->activeSelf());
    // Two known cards replace what the deal left, so the second draw is the one that empties the
    // stock. Draws come from the front of the list.
    dealer()->deck->cardValuesList = {cv("4C"), cv("5C")};
    EXPECT_EQ(cardToString(*s->drawCard()), "4C");
    EXPECT_EQ(dealer()->cardsCounter->text, "1");
    EXPECT_TRUE(s->stock->activeSelf());
    EXPECT_EQ(cardToString(*s->drawCard()), "5C");
    EXPECT_FALSE(s->stock->activeSelf());
    EXPECT_EQ(s->drawCard(), nullptr);
    EXPECT_TRUE(log.contains("No More Cards"));
}

TEST_F(PileTest, WastePileKeepsValuesAndObjectsTogether) {
    eng::LogCapture log;
    load(1);
    ASSERT_TRUE(runToHumanTurn());
    Waste* w = waste();
    // The deal left its turned card here; drawing until null empties the pile.
    while (w->drawCard()) {
    }
    EXPECT_TRUE(w->wastePileObjects.empty());
    EXPECT_EQ(w->getCardValue(), nullptr);
    EXPECT_EQ(w->drawCard(), nullptr);
    EXPECT_TRUE(log.contains("No More Cards"));

    CardValueRef v = cv("8D");
    w->addCard(v);
    ASSERT_EQ(w->wastePileObjects.size(), 1u);
    Card* obj = w->wastePileObjects[0].get();
    EXPECT_EQ(obj->cardValue, v);
    EXPECT_TRUE(obj->isFaceUp);
    // A card on the pile takes neither clicks nor drags of its own.
    EXPECT_FALSE(obj->clickButton()->enabled());
    EXPECT_FALSE(obj->draggable()->enabled());
    EXPECT_EQ(obj->go().parent(), w->wastePileTransform.get());
    EXPECT_EQ(w->getCardValue(), v);

    EXPECT_EQ(w->drawCard(), v);
    EXPECT_TRUE(w->wastePile.empty());
    EXPECT_TRUE(w->wastePileObjects.empty());
}

TEST_F(PileTest, WasteCardsOfTheCutRankShowTheMarkWhenTheJokerIsAnnounced) {
    load(1);
    ASSERT_TRUE(runToHumanTurn());
    Waste* w = waste();
    w->addCard(cv("5H"));
    w->addCard(cv("PJ"));
    w->addCard(cv("6H"));
    // The announced card is of suit 2 and the five is a heart, so only the rank can make them
    // match.
    Dealer::OnJokerSelected->raise(makeCard(2, 5));
    const auto& objs = w->wastePileObjects;
    // Counted from the end, because the card turned by the deal lies below these three.
    Card* five = objs[objs.size() - 3].get();
    Card* printed = objs[objs.size() - 2].get();
    Card* six = objs[objs.size() - 1].get();
    EXPECT_TRUE(five->cardValue->isJoker());
    EXPECT_TRUE(five->jokerImage->activeSelf());
    EXPECT_FALSE(printed->jokerImage->activeSelf());  // a printed joker has no mark
    EXPECT_EQ(printed->card_image->sprite, CardModel::instance->cardFaces[52]);
    EXPECT_FALSE(six->cardValue->isJoker());
    EXPECT_FALSE(six->jokerImage->activeSelf());
    EXPECT_EQ(five->card_image->sprite, CardModel::instance->getCardFace(3, 5));  // its own face
}

TEST_F(PileTest, ClickingACardTwiceRaisesAndLowersItAndLeavesTheSelection) {
    load(1);
    ASSERT_TRUE(runToHumanTurn());
    User* u = user();
    ASSERT_FALSE(u->cardsObj.empty());
    Card* c = u->cardsObj[0].get();
    eng::GameObject& pic = c->card_image->go();
    u->removeAllSelectedCards();
    c->OnClick();
    EXPECT_TRUE(u->isSelected(c));
    // Only the picture rises by 40; the checks read its local position, not the card object's.
    EXPECT_FLOAT_EQ(pic.localPosition.y, 40.f);
    c->OnClick();
    EXPECT_FALSE(u->isSelected(c));
    EXPECT_FLOAT_EQ(pic.localPosition.y, 0.f);
    EXPECT_TRUE(u->selectedCards.empty());

    // ViewCard puts a raised picture back in line.
    c->OnClick();
    c->ViewCard();
    EXPECT_FLOAT_EQ(pic.localPosition.y, 0.f);
    c->scaleDownSize();
    EXPECT_EQ(c->go().localScale, (eng::Vec3{0.5f, 0.5f, 0.5f}));
}
