// Dragging cards of the human's hand with the pointer: onto groups, onto
// the discard area, and onto empty table.
#include "core/Enums.h"
#include "table/GameTableFixture.h"

using namespace tabletest;

class DragTest : public GameTable {
protected:
    void start(int seats = 2) {
        load(seats);
        ASSERT_TRUE(runToHumanTurn());
    }
    void land() { ASSERT_TRUE(runUntil([] { return !User::instance->cardInFlight(); }, 3)); }
    CardGroup* group(size_t i) { return i < user()->groupedCards.size() ? user()->groupedCards[i].get() : nullptr; }

    // Drags the card from a visible point of it to `to`.
    void dragCard(Card* c, std::function<eng::Vec2()> to) {
        eng::Vec2 from;
        ASSERT_TRUE(pointOn(c, from)) << cardToString(*c->cardValue);
        drag(from, to);
    }
    void dragCard(Card* c, eng::Vec2 to) {
        dragCard(c, [to] { return to; });
    }
    // A point over a card of the group (the drop lands on the group), found
    // where the group is once the drag has begun.
    std::function<eng::Vec2()> over(CardGroup* g) {
        eng::Ref<CardGroup> ref(g);
        return [ref] {
            eng::Vec2 p;
            EXPECT_TRUE(ref && pointOn(ref->group.front().get(), p));
            return p;
        };
    }
    eng::Vec2 discardArea() {
        eng::Vec3 p = board()->discardTransform->position();
        return {p.x, p.y};
    }
    static constexpr eng::Vec2 kEmptyTable{330, -10};
};

TEST_F(DragTest, DroppingOnAnotherGroupMovesTheCardAndAnEmptiedGroupGoes) {
    start();
    setHand({{cv("4H"), cv("5H")}, {cv("6H")}, {cv("9C"), cv("KS")}});
    run(0.2);
    Card* six = findCard("6H");
    CardGroup* target = group(0);
    eng::Ref<CardGroup> source(group(1));
    ASSERT_NE(target, nullptr);
    dragCard(six, over(target));
    EXPECT_EQ(groupOf(six), target);
    EXPECT_EQ(six->go().parent(), &target->go());
    EXPECT_EQ(target->meld, Enums::Meld::PrimeRun);
    EXPECT_EQ(shown(target), (std::vector<std::string>{"4H", "5H", "6H"}));
    EXPECT_EQ(user()->groupedCards.size(), 2u);
    EXPECT_TRUE(six->card_image->raycastTarget);  // hits again after the drop
    EXPECT_TRUE(user()->selectedCards.empty());
    frame();
    EXPECT_FALSE(source);
    EXPECT_EQ(user()->points, 15 + 19);  // no required melding: every card counts
}

TEST_F(DragTest, DroppingTheOnlyCardOfAGroupOnItselfKeepsEverything) {
    start();
    setHand({{cv("4H"), cv("5H")}, {cv("6H")}, {cv("9C"), cv("KS")}});
    run(0.2);
    Card* six = findCard("6H");
    eng::Ref<CardGroup> own(group(1));
    const int index = own->go().siblingIndex();
    // The group keeps its stripe under the card's old place while the card is away.
    eng::Ref<eng::GameObject> stripe(&own->stripe->go());
    dragCard(six, [stripe] {
        eng::Vec3 p = stripe->position();
        return eng::Vec2{p.x, p.y};
    });
    ASSERT_TRUE(own);
    EXPECT_EQ(groupOf(six), own.get());
    EXPECT_EQ(six->go().parent(), &own->go());
    EXPECT_EQ(own->go().siblingIndex(), index);
    EXPECT_EQ(user()->groupedCards.size(), 3u);
    run(0.5);
    ASSERT_TRUE(own);
    EXPECT_TRUE(own->go().activeSelf());
}

TEST_F(DragTest, ReleaseOverEmptyTableReturnsToTheGroupTheCardWasLastMovedInto) {
    start();
    setHand({{cv("4H"), cv("5H")}, {cv("9C")}, {cv("KS"), cv("KD")}});
    run(0.2);
    Card* nine = findCard("9C");
    // Dropped on group A, then moved to group B with the add-here button.
    CardGroup* a = group(0);
    dragCard(nine, over(a));
    ASSERT_EQ(groupOf(nine), a);
    CardGroup* b = group(1);  // KS KD
    user()->addSelectedCards(nine);
    user()->OnAddHereClick(b);
    ASSERT_EQ(groupOf(nine), b);
    run(0.3);
    const int index = nine->go().siblingIndex();
    dragCard(nine, kEmptyTable);
    EXPECT_EQ(nine->go().parent(), &b->go());
    EXPECT_EQ(nine->go().siblingIndex(), index);
    EXPECT_EQ(groupOf(nine), b);
}

TEST_F(DragTest, DiscardAreaDiscardsOnlyAfterDrawingInTheHumansTurn) {
    start();
    User* u = user();
    run(0.2);
    // Before drawing: the card goes back where it was.
    Card* c = u->cardsObj[3].get();
    eng::GameObject* home = c->go().parent();
    const int index = c->go().siblingIndex();
    dragCard(c, discardArea());
    EXPECT_EQ(c->go().parent(), home);
    EXPECT_EQ(c->go().siblingIndex(), index);
    EXPECT_EQ(u->cardsObj.size(), 13u);
    EXPECT_EQ(waste()->wastePile.size(), 1u);

    // After drawing: dropped there, the card is discarded and the turn passes.
    ASSERT_TRUE(press(u->newCardButton));
    land();
    run(0.2);
    Card* d = u->cardsObj[5].get();
    CardValueRef v = d->cardValue;
    dragCard(d, discardArea());
    land();
    run(0.2);
    EXPECT_EQ(waste()->getCardValue(), v);
    EXPECT_EQ(u->cardsObj.size(), 13u);
    EXPECT_EQ(board()->currentTurn, 1);

    // During the bot's turn: back to its place again.
    Card* e = u->cardsObj[0].get();
    home = e->go().parent();
    dragCard(e, discardArea());
    EXPECT_EQ(e->go().parent(), home);
    EXPECT_EQ(u->cardsObj.size(), 13u);
}

TEST_F(DragTest, ADraggedCardGrowsAndShrinksBack) {
    start();
    run(0.2);
    Card* c = user()->cardsObj[0].get();
    eng::Vec2 from;
    ASSERT_TRUE(pointOn(c, from));
    eng::Input::pushPointer(eng::PointerAction::Down, from);
    frame();
    eng::Input::pushPointer(eng::PointerAction::Move, {from.x + 30, from.y + 40});
    frame();
    EXPECT_EQ(c->go().parent(), eng::GameObject::find("HandCards"));
    EXPECT_FALSE(c->card_image->raycastTarget);
    run(0.4);
    EXPECT_NEAR(c->go().localScale.x, 1.3f, 1e-4);
    eng::Vec3 at = c->go().position();
    EXPECT_NEAR(at.x, from.x + 30, 1e-3);
    EXPECT_NEAR(at.y, from.y + 40, 1e-3);
    eng::Input::pushPointer(eng::PointerAction::Up, kEmptyTable);
    frame();
    run(0.4);
    EXPECT_NEAR(c->go().localScale.x, 1.f, 1e-4);
}
