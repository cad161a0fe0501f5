// The deal, the wild-joker cut and the refill of the stock, on the real table.
#include <algorithm>

#include "bots/Bot.h"
#include "table/GameTableFixture.h"

using namespace tabletest;

namespace {

// Seat of the k-th dealt card when dealing starts at `first` around `n` seats.
int seatOf(int k, int first, int n) { return (first - 1 + k % n) % n + 1; }

std::vector<CardValueRef> handOfSeat(int seat) {
    BoardManager* bm = BoardManager::instance;
    if (seat == bm->table.seats) return User::instance->myHand;
    return botAt(bm, seat - 1)->myHand;
}

// Counts the dealer's two announcements. Kept across the scene load, and
// gone (with its subscriptions) when its object is destroyed.
class EventCounter : public eng::ComponentOf<EventCounter> {
public:
    int dealt = 0, cut = 0;
    CardValueRef cutValue;
    void onEnable() override {
        Dealer::OnCardDealt->subscribe(this, [this] { ++dealt; });
        Dealer::OnJokerSelected->subscribe(this, [this](CardValueRef v) {
            ++cut;
            cutValue = v;
        });
    }
    static EventCounter& make() {
        eng::GameObject* g = eng::GameObject::create("EventCounter");
        eng::SceneManager::dontDestroyOnLoad(g);
        return *g->addComponent<EventCounter>();
    }
};

}  // namespace

class DealTest : public GameTable {};

TEST_F(DealTest, DealsThirteenRoundsInSeatOrderThenTurnsOneCardAndCutsTheJoker) {
    struct Case {
        int seats, dealer, firstSeat;
    };
    for (Case c : {Case{4, 1, 2}, Case{3, 1, 2}, Case{2, 2, 1}, Case{1, 1, 1}, Case{4, 3, 4}}) {
        SCOPED_TRACE(testing::Message() << c.seats << " seats, dealer " << c.dealer);
        Dealer::dealerPlyayerId = c.dealer;
        EventCounter& events = EventCounter::make();
        load(c.seats, 100 + c.seats);
        frame();  // the set-up runs and shuffles the shoe
        ASSERT_NE(dealer(), nullptr);
        ASSERT_NE(dealer()->deck, nullptr);
        const std::vector<CardValueRef> order = dealer()->deck->cardValuesList;
        ASSERT_EQ(order.size(), 108u);

        ASSERT_TRUE(runToHumanTurn());
        EXPECT_EQ(events.dealt, 1);
        EXPECT_EQ(events.cut, 1);
        for (int seat = 1; seat <= c.seats; ++seat) {
            std::vector<CardValueRef> expected;
            for (int k = 0; k < 13 * c.seats; ++k)
                if (seatOf(k, c.firstSeat, c.seats) == seat) expected.push_back(order[static_cast<size_t>(k)]);
            EXPECT_EQ(handOfSeat(seat), expected) << "seat " << seat;
        }
        const size_t dealt = 13u * static_cast<size_t>(c.seats);
        ASSERT_EQ(waste()->wastePile.size(), 1u);
        EXPECT_EQ(waste()->wastePile[0], order[dealt]);
        EXPECT_EQ(dealer()->deck->getDeckCount(), 108 - 13 * c.seats - 2);
        EXPECT_EQ(dealer()->cardsCounter->text, std::to_string(108 - 13 * c.seats - 2));

        // The cut card is the indicator, face up with its mark; every card
        // of its rank is a joker wherever it lies.
        Card* ind = dealer()->joker.get();
        ASSERT_NE(ind, nullptr);
        ASSERT_EQ(events.cutValue, ind->cardValue);
        const int rank = ind->cardValue->rank;
        EXPECT_NE(rank, 0);
        EXPECT_TRUE(ind->isFaceUp);
        EXPECT_TRUE(ind->jokerImage->activeSelf());
        int marked = 0;
        auto check = [&](const CardValueRef& v) {
            if (v->rank != rank) return;
            ++marked;
            EXPECT_TRUE(v->isJoker()) << cardToString(*v);
            EXPECT_EQ(v->GetPoints(), 0);
        };
        for (const auto& v : order) check(v);
        EXPECT_EQ(marked, 8);  // two decks of four suits
        for (const auto& v : waste()->wastePile) EXPECT_EQ(v->isJoker(), v->rank == rank || v->suit == 0);
        for (const auto& v : dealer()->deck->cardValuesList) EXPECT_EQ(v->isJoker(), v->rank == rank || v->suit == 0);
        eng::Engine::reset();
    }
}

TEST_F(DealTest, CutSkipsPrintedJokersToTheBottomAndLogsEachSkip) {
    eng::LogCapture log;
    load(1);
    frame();
    // 13 cards for the hand, the waste card, then two printed jokers before a 7.
    std::vector<CardValueRef> deck;
    for (const char* t : {"2C", "3C", "4C", "5C", "6C", "8C", "9C", "10C", "JC", "QC", "KC", "AC", "2S"})
        deck.push_back(cv(t));
    deck.push_back(cv("2D"));
    deck.push_back(cv("PJ"));
    deck.push_back(cv("PJ"));
    CardValueRef seven = cv("7H");
    deck.push_back(seven);
    for (const char* t : {"3D", "4D", "7S"}) deck.push_back(cv(t));
    dealer()->deck->cardValuesList = deck;

    ASSERT_TRUE(runToHumanTurn());
    EXPECT_EQ(dealer()->joker->cardValue, seven);
    EXPECT_EQ(log.count("<color=red>Joker Was Selected As Joker</color>"), 2);
    EXPECT_EQ(names(dealer()->deck->cardValuesList), (std::vector<std::string>{"3D", "4D", "7S*", "PJ", "PJ"}));
    EXPECT_EQ(names(waste()->wastePile), std::vector<std::string>{"2D"});
    EXPECT_EQ(user()->myHand.size(), 13u);
}

TEST_F(DealTest, ShortShoeDealsWhatItHasAndCutsNothingFromJokersOnly) {
    eng::LogCapture log;
    load(1);
    frame();
    std::vector<CardValueRef> deck;
    for (const char* t : {"2C", "3C", "4C", "5C", "6C", "8C", "9C", "10C", "JC", "QC", "KC", "AC", "2S", "2D", "PJ"})
        deck.push_back(cv(t));
    dealer()->deck->cardValuesList = deck;
    run(15);
    EXPECT_EQ(user()->myHand.size(), 13u);
    EXPECT_EQ(waste()->wastePile.size(), 1u);
    EXPECT_FALSE(dealer()->joker->go().activeSelf());  // no rank to cut
    EXPECT_EQ(dealer()->deck->getDeckCount(), 1);      // the printed joker stays in the stock
    EXPECT_TRUE(log.contains("No card could be cut as the wild joker"));
}

TEST_F(DealTest, RefillTurnsTheWastePileOverAndReturnsItsTopCard) {
    load(1);
    ASSERT_TRUE(runToHumanTurn());
    Dealer* d = dealer();
    Waste* w = waste();

    // Cards still in the stock: only the sound.
    const auto before = d->deck->cardValuesList;
    const auto pileBefore = w->wastePile;
    d->restoreStockCards();
    run(1);
    EXPECT_EQ(d->deck->cardValuesList, before);
    EXPECT_EQ(w->wastePile, pileBefore);

    // An empty stock and a pile A (bottom), B, C (top).
    while (w->drawCard()) {
    }
    d->deck->cardValuesList.clear();
    Stock::instance->stock->setActive(false);
    for (const char* t : {"AS", "KD", "QH"}) w->addCard(cv(t));
    d->restoreStockCards();
    // Dealing order: the pile read from the top down.
    EXPECT_EQ(names(d->deck->cardValuesList), (std::vector<std::string>{"QH", "KD", "AS"}));
    EXPECT_TRUE(w->wastePile.empty());
    run(1.5);
    EXPECT_EQ(names(d->deck->cardValuesList), (std::vector<std::string>{"KD", "AS"}));
    EXPECT_EQ(names(w->wastePile), std::vector<std::string>{"QH"});
    EXPECT_EQ(w->wastePileObjects.size(), 1u);
    EXPECT_TRUE(Stock::instance->stock->activeSelf());
    EXPECT_EQ(d->cardsCounter->text, "2");
}

TEST_F(DealTest, TurnLoopRefillsTheStockAfterTheTurnThatEmptiedIt) {
    load(1);
    ASSERT_TRUE(runToHumanTurn());
    Dealer* d = dealer();
    const CardValueRef first = waste()->wastePile.front();
    CardValueRef last = cv("9S");
    d->deck->cardValuesList = {last};

    ASSERT_TRUE(press(user()->newCardButton));
    EXPECT_FALSE(Stock::instance->stock->activeSelf());  // hidden at once
    EXPECT_FALSE(d->deck->hasCardValues());
    run(1);
    ASSERT_EQ(user()->selectedCards.size(), 1u);
    EXPECT_EQ(user()->selectedCards[0]->cardValue, last);
    ASSERT_TRUE(press(user()->discardCardButton));
    // The discard lands, the turn ends, the loop refills: the pile read from
    // the top down, its top card turned again.
    ASSERT_TRUE(runUntil([&] { return waste()->wastePile.size() == 1 && d->deck->getDeckCount() == 1; }, 5));
    EXPECT_EQ(waste()->wastePile[0], last);
    EXPECT_EQ(d->deck->cardValuesList[0], first);
    run(1);
    EXPECT_TRUE(Stock::instance->stock->activeSelf());
    EXPECT_TRUE(user()->canDrawCard);  // the human alone plays again
}
