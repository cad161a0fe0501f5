/*
 * Checks the value of a single card, its text form, and the deck that hands cards out. Texts such
 * as "9C*" are parsed into shared card handles, and the expectations then look at suit, rank,
 * joker flag and points through those handles. Suits run from 1 to 4 and ranks from 2 to 14, while
 * suit 0 with rank 0 is the printed joker. The deck tests seed the global random generator before
 * building a deck, and they treat index 0 of its list as the top.
 */
#include "rules/CardValue.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/Log.h"
#include "engine/Random.h"
#include "rules/CardText.h"
#include "table/Deck.h"
#include "table/Move.h"

namespace {

// A failed expectation does not end the test, so an unreadable text still has to give back a
// usable handle. The 0/0 card keeps the caller's dereference valid after the failure has been
// recorded.
CardValueRef card(const char* text) {
    auto cv = parseCard(text);
    EXPECT_TRUE(cv.has_value()) << text;
    return cv ? *cv : makeCard(0, 0);
}

// Resets the static count hook whatever the test does.
struct CountHook {
    std::vector<int> counts;
    // The lambda holds this object's address inside a static hook. The destructor has to clear it,
    // or a deck in a later test would write into a dead vector.
    CountHook() { Deck::onCountChanged = [this](int n) { counts.push_back(n); }; }
    ~CountHook() { Deck::onCountChanged = nullptr; }
};

}  // namespace

TEST(CardValue, Points) {
    EXPECT_EQ(card("AS")->GetPoints(), 10);
    EXPECT_EQ(card("10H")->GetPoints(), 10);
    EXPECT_EQ(card("KD")->GetPoints(), 10);
    EXPECT_EQ(card("9C")->GetPoints(), 9);
    EXPECT_EQ(card("2C")->GetPoints(), 2);
    EXPECT_EQ(card("PJ")->GetPoints(), 0);
    EXPECT_EQ(card("9C*")->GetPoints(), 0);  // wild joker
    EXPECT_EQ(CardValue(0, 0).GetPoints(), 0);  // suit 0 even without the flag
}

TEST(CardValue, NewValueIsNotAJokerAndEqualsIgnoresTheFlag) {
    CardValue a(3, 5);
    EXPECT_FALSE(a.isJoker());
    CardValue b(3, 5);
    b.setJoker(true);
    EXPECT_TRUE(b.isJoker());
    EXPECT_TRUE(a.equals(b));
    EXPECT_FALSE(a.equals(CardValue(4, 5)));
    EXPECT_FALSE(a.equals(CardValue(3, 6)));
}

TEST(CardValue, IsGreterThan) {
    // The suit decides first and gives 2 or -2; only within one suit does the rank decide, giving
    // 1 or -1. So 2S beats AH by 2 because suit 4 is above suit 3, and PJ with suit 0 loses to 2C.
    struct Row { const char* a; const char* b; int expected; };
    const Row rows[] = {
        {"5H", "9C", 2},  {"9C", "5H", -2}, {"5H", "9H", -1}, {"9H", "5H", 1},
        {"5H", "5H", 0},  {"2S", "AH", 2},  {"PJ", "2C", -2}, {"AC", "KC", 1},
    };
    for (const auto& r : rows) EXPECT_EQ(card(r.a)->IsGreterThan(*card(r.b)), r.expected) << r.a << " vs " << r.b;
}

TEST(CardValue, SharedReferenceSeesTheJokerMark) {
    CardValueRef v = makeCard(2, 7);
    CardValueRef holder = v;
    v->setJoker(true);
    EXPECT_TRUE(holder->isJoker());
    // The move keeps the same handle it was given, so a joker mark set later shows up in recorded
    // moves too.
    Move m(holder, 3);
    EXPECT_EQ(m.playerID, 3);
    EXPECT_EQ(m.cardValue, v);
}

TEST(CardText, RoundTrip) {
    for (int s = 1; s <= 4; ++s) {
        for (int r = 2; r <= 14; ++r) {
            for (bool joker : {false, true}) {
                CardValue cv(s, r);
                cv.setJoker(joker);
                const std::string text = cardToString(cv);
                auto back = parseCard(text);
                // This has to be fatal, because the next two lines dereference the result.
                ASSERT_TRUE(back.has_value()) << text;
                EXPECT_TRUE((*back)->equals(cv)) << text;
                EXPECT_EQ((*back)->isJoker(), joker) << text;
            }
        }
    }
    EXPECT_EQ(cardToString(CardValue(1, 9)), "9C");
    EXPECT_EQ(cardToString(CardValue(3, 10)), "10H");
    EXPECT_EQ(cardToString(CardValue(4, 12)), "QS");
    EXPECT_EQ(cardToString(*card("9C*")), "9C*");
    EXPECT_EQ(cardToString(*card("PJ")), "PJ");  // never a star
    // Suit 5 and rank 1 both lie outside the printable ranges, which gives the placeholder text.
    EXPECT_EQ(cardToString(CardValue(5, 1)), "??");
}

TEST(CardText, ParseAcceptsCaseAndStar) {
    auto ten = card("10h");
    EXPECT_EQ(ten->suit, 3);
    EXPECT_EQ(ten->rank, 10);
    EXPECT_FALSE(ten->isJoker());

    auto pj = card("pj");
    EXPECT_EQ(pj->suit, 0);
    EXPECT_EQ(pj->rank, 0);
    EXPECT_TRUE(pj->isJoker());
    EXPECT_TRUE(card("PJ*")->isJoker());

    auto q = card("qs*");
    EXPECT_EQ(q->suit, 4);
    EXPECT_EQ(q->rank, 12);
    EXPECT_TRUE(q->isJoker());
    EXPECT_EQ(card("aD")->rank, 14);
}

TEST(CardText, MalformedInputIsRejected) {
    // One trailing star is the only decoration allowed. Spaces are not trimmed, a star may not
    // lead or repeat, and a rank without a suit, such as "10", is not a card.
    for (const char* bad : {"", "*", "C", "9", "1C", "11C", "0S", "9X", "PJ5", "P", "J", "10", "100H", " 9C",
                            "9C ", "9C**", "*9C", "JJ", "PJS", "-2C", "AC,"}) {
        EXPECT_FALSE(parseCard(bad).has_value()) << '"' << bad << '"';
    }
    // Jack and ace have the numbers 11 and 14, but as text they are accepted only as letters.
    for (const char* bad : {"", "1", "11", "14", "0", "10S", "AA", "X", " 2"})
        EXPECT_FALSE(parseRank(bad).has_value()) << '"' << bad << '"';
    EXPECT_EQ(parseRank("2"), 2);
    EXPECT_EQ(parseRank("10"), 10);
    EXPECT_EQ(parseRank("j"), 11);
    EXPECT_EQ(parseRank("Q"), 12);
    EXPECT_EQ(parseRank("K"), 13);
    EXPECT_EQ(parseRank("a"), 14);
}

TEST(CardText, ImpossibleCardsOfATwoDeckShoe) {
    auto cards = [](std::initializer_list<const char*> texts) {
        std::vector<CardValueRef> out;
        // The parse result is dereferenced unchecked, so only well-formed texts may be listed
        // here.
        for (const char* t : texts) out.push_back(*parseCard(t));
        return out;
    };
    // Exactly at the limit: two of one card and four printed jokers fit in two decks, and an empty
    // string means no complaint.
    EXPECT_EQ(impossibleCards(cards({"9C", "9C", "PJ", "PJ", "PJ", "PJ", "10H"})), "");
    // The star and the letter case do not make a different card, so all three count as 9C.
    EXPECT_EQ(impossibleCards(cards({"9C", "9C*", "9c"})), "9C appears 3 times, but 2 decks hold only 2 of it");
    EXPECT_EQ(impossibleCards(cards({"PJ", "PJ", "PJ", "PJ", "PJ"})), "5 printed jokers, but 2 decks hold only 4");
    EXPECT_EQ(impossibleCards(cards({"AS", "AS"}), 1), "AS appears 2 times, but one deck holds only 1 of it");
}

TEST(Deck, TwoDecksHold108Values) {
    eng::Random::seed(7);
    Deck deck(2);
    EXPECT_EQ(deck.getDeckCount(), 108);
    EXPECT_TRUE(deck.hasCardValues());
    std::map<int, int> perRank;
    std::map<std::pair<int, int>, int> perCard;
    for (const auto& v : deck.cardValuesList) {
        perRank[v->rank]++;
        perCard[{v->suit, v->rank}]++;
        EXPECT_EQ(v->isJoker(), v->suit == 0) << cardToString(*v);
    }
    // Two decks of four suits give 8 cards per rank; 13 ranks make 104, and the 4 printed jokers
    // bring the total to 108.
    for (int r = 2; r <= 14; ++r) EXPECT_EQ(perRank[r], 8) << r;
    EXPECT_EQ(perRank[0], 4);
    for (const auto& [key, n] : perCard) EXPECT_EQ(n, key.first == 0 ? 4 : 2);

    Deck none(0);
    EXPECT_EQ(none.getDeckCount(), 0);
    EXPECT_FALSE(none.hasCardValues());
}

TEST(Deck, ShuffleMovesEveryValue) {
    for (uint64_t seed : {1u, 2u, 99u}) {
        eng::Random::seed(seed);
        Deck deck(2);
        // This copies handles, not cards. The comparison below is therefore by identity, and a
        // place that receives the twin of its old card still counts as changed.
        const std::vector<CardValueRef> before = deck.cardValuesList;
        deck.shuffleDeck();
        ASSERT_EQ(deck.cardValuesList.size(), before.size());
        for (size_t i = 0; i < before.size(); ++i)
            EXPECT_NE(deck.cardValuesList[i], before[i]) << "seed " << seed << " index " << i;
    }
    // The same seed deals the same stock.
    eng::Random::seed(42);
    // Each deck is built straight after its own seeding, so both start from the same generator
    // state. Their cards are separate objects, which is why they are compared with equals.
    Deck a(1);
    eng::Random::seed(42);
    Deck b(1);
    for (size_t i = 0; i < a.cardValuesList.size(); ++i)
        EXPECT_TRUE(a.cardValuesList[i]->equals(*b.cardValuesList[i]));
}

TEST(Deck, DealTakesTheTopAndReportsTheCount) {
    CountHook hook;
    eng::Random::seed(3);
    Deck deck(1);
    const CardValueRef top = deck.cardValuesList[0];
    const CardValueRef next = deck.cardValuesList[1];
    EXPECT_EQ(deck.dealCardValue(), top);
    EXPECT_EQ(deck.cardValuesList[0], next);
    EXPECT_EQ(deck.getDeckCount(), 53);
    // The hook was set before the deck was built, so a single entry shows that building reports
    // nothing and that the count is sent after the card has left: 54 - 1 = 53.
    EXPECT_EQ(hook.counts, std::vector<int>{53});

    CardValueRef bottom = makeCard(2, 9);
    deck.addToBottom(bottom);
    EXPECT_EQ(deck.cardValuesList.back(), bottom);
    EXPECT_EQ(deck.getDeckCount(), 54);

    while (deck.hasCardValues()) deck.dealCardValue();
    EXPECT_EQ(hook.counts.back(), 0);
    const size_t reports = hook.counts.size();

    // Capture starts only once the deck is empty, so the one line counted comes from the failed
    // deal.
    eng::LogCapture log;
    EXPECT_EQ(deck.dealCardValue(), nullptr);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(hook.counts.size(), reports);  // nothing dealt, nothing reported
}

TEST(Deck, SetJokerMarksEveryValueOfTheRank) {
    eng::Random::seed(5);
    Deck deck(2);
    // Only the rank of the given card matters: the 7 of suit 3 marks the sevens of all four suits
    // in both decks, 8 cards.
    deck.setJoker(CardValue(3, 7));
    int sevens = 0;
    for (const auto& v : deck.cardValuesList) {
        if (v->rank == 7) {
            ++sevens;
            EXPECT_TRUE(v->isJoker());
            EXPECT_EQ(v->GetPoints(), 0);
        } else {
            EXPECT_EQ(v->isJoker(), v->suit == 0) << cardToString(*v);  // printed jokers stay, others untouched
        }
    }
    EXPECT_EQ(sevens, 8);
}

TEST(Deck, ShowCardValue) {
    eng::Random::seed(11);
    Deck deck(1);
    EXPECT_EQ(deck.showCardValue(0), deck.cardValuesList[0]);
    EXPECT_EQ(deck.showCardValue(53), deck.cardValuesList[53]);
    // A bad index gives a blank 0/0 card rather than null. Unlike a parsed "PJ" it carries no
    // joker flag, which tells the two apart.
    for (int bad : {-1, 54, 1000}) {
        auto v = deck.showCardValue(bad);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->suit, 0);
        EXPECT_EQ(v->rank, 0);
        EXPECT_FALSE(v->isJoker());
    }
}
