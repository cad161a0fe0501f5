// Whole rounds of rules::Round played by the standard policy on every seat,
// without any scene: each seat sees only its view and answers with a move.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bots/StandardPolicy.h"
#include "bots/StrongPolicy.h"
#include "rules/CardText.h"
#include "rules/Deck.h"
#include "rules/Round.h"

namespace bottest {
namespace {

constexpr int kMaxMoves = 3000;  // far more than any round that ends by a declaration takes

std::string moveText(const rules::Move& m) {
    static const char* kinds[] = {"DrawStock", "DrawWaste", "Discard", "Group", "Declare", "Drop"};
    std::ostringstream out;
    out << "seat " << m.seat << " " << kinds[static_cast<int>(m.kind)];
    if (m.kind == rules::MoveKind::Discard) out << " " << cardToString(m.card);
    for (const auto& g : m.groups) {
        out << " [";
        for (const auto& c : g) out << " " << cardToString(c);
        out << " ]";
    }
    return out.str();
}

struct Played {
    bool declared = false;
    // Every seat in turn took the joker on the waste pile only to throw it
    // back (a joker thrown back rather than kept, and nobody left the round).
    bool jokerPassedRound = false;
    int winner = 0;
    int moves = 0;
    std::vector<std::string> faults;        // refused moves, lost or made-up cards
    std::vector<rules::Move> seatOneMoves;  // what seat 1 answered, in order
    std::vector<rules::SeatView> seatOneViews;
    rules::RoundResult result;
};

// Every card of the shoe lies in exactly one place: a hand, the stock, the
// waste pile or the cut.
bool conserved(const rules::Round& r, int decks) {
    std::map<std::pair<int, int>, int> count;
    auto add = [&](const CardValue& c) { ++count[{c.suit, c.rank}]; };
    for (int s = 1; s <= r.seats(); ++s)
        for (const CardValue& c : r.hand(s)) add(c);
    for (const CardValue& c : r.stock()) add(c);
    for (const CardValue& c : r.waste()) add(c);
    add(r.cutCard());
    int total = 0;
    for (const auto& [kind, n] : count) {
        if (n > (kind.first == 0 ? 2 * decks : decks)) return false;
        total += n;
    }
    return total == 54 * decks;
}

// strong: which seats play the strong level (bit s - 1 for seat s).
Played play(int seats, uint64_t seed, int stake = 10, unsigned strong = 0) {
    Played out;
    const rules::PointsVariant variant;
    rules::Round round(rules::TableConfig{.seats = seats, .stake = stake}, variant);
    rules::SeededRandom dealing(seed);
    round.deal([&](int lo, int hi) { return dealing.range(lo, hi); });
    rules::SeededRandom choosing(seed ^ 0x9e3779b97f4a7c15ULL);
    std::vector<std::unique_ptr<rules::SeatPolicy>> policy;
    for (int s = 0; s < seats; ++s) {
        if (strong & (1u << s)) {
            policy.push_back(std::make_unique<StrongPolicy>());
            continue;
        }
        StandardPolicy::Hooks hooks;
        hooks.range = [&choosing](int lo, int hi) { return choosing.range(lo, hi); };
        policy.push_back(std::make_unique<StandardPolicy>(std::move(hooks)));
    }
    if (!conserved(round, 2)) out.faults.push_back("the deal loses or makes cards");
    int passedBack = 0;  // turns in a row that threw back the joker drawn from the waste pile
    bool drewWasteJoker = false;           // this turn drew a joker from the waste pile:
    CardValue wasteJoker{0, 0};            // this one
    while (!round.declared() && out.moves < kMaxMoves) {
        const int seat = round.turn();
        const rules::SeatView view = round.viewFor(seat);
        const rules::Move move = policy[static_cast<size_t>(seat - 1)]->nextMove(view);
        if (seat == 1) {
            out.seatOneViews.push_back(view);
            out.seatOneMoves.push_back(move);
        }
        ++out.moves;
        if (move.seat != seat) {
            out.faults.push_back("answered for another seat: " + moveText(move));
            break;
        }
        if (const rules::MoveError e = round.apply(move); e != rules::MoveError::None) {
            out.faults.push_back("refused (" + std::to_string(static_cast<int>(e)) + "): " + moveText(move));
            break;
        }
        if (!conserved(round, 2)) {
            out.faults.push_back("cards lost or made after " + moveText(move));
            break;
        }
        if (move.kind == rules::MoveKind::DrawWaste) {
            drewWasteJoker = view.wasteTop && view.wasteTop->isJoker();
            if (drewWasteJoker) wasteJoker = *view.wasteTop;
        } else if (move.kind == rules::MoveKind::Discard) {
            passedBack = drewWasteJoker && wasteJoker.equals(move.card) ? passedBack + 1 : 0;
            drewWasteJoker = false;
            if (passedBack >= 2 * seats) {
                out.jokerPassedRound = true;
                break;
            }
        }
    }
    out.declared = round.declared();
    out.winner = round.winner();
    out.result = round.settle();
    return out;
}

// Seeded rounds at 2 to 4 seats, at a stake where a joker on the waste pile
// is taken to be thrown back (10) and one where it is kept (200).
TEST(PolicyRoundTest, SeededRoundsEndWithADeclarationAndNoRefusedMove) {
    int declared = 0, passed = 0, rounds = 0;
    for (int stake : {10, 200})
    for (int seats = 2; seats <= 4; ++seats)
        for (uint64_t seed = 1; seed <= 35; ++seed) {
            const Played p = play(seats, seed * 7919 + static_cast<uint64_t>(seats), stake);
            ++rounds;
            for (const std::string& f : p.faults) ADD_FAILURE() << seats << " seats, seed " << seed << ": " << f;
            if (!p.faults.empty()) continue;
            if (!p.declared) {
                // The one way the standard level does not end a round: with
                // every seat a bot and nobody gone, a joker on the waste pile
                // is taken to be thrown back by each seat in turn, for ever
                // (at the table the person's seat breaks the circle).
                EXPECT_TRUE(p.jokerPassedRound) << seats << " seats, seed " << seed << ": " << p.moves << " moves";
                EXPECT_LE(stake, 100) << "a joker kept above a stake of 100 is never passed round";
                ++passed;
                continue;
            }
            ++declared;
            ASSERT_GE(p.winner, 1);
            ASSERT_LE(p.winner, seats);
            // What the losers pay is the winner's take; the winner pays nothing.
            int32_t paid = 0;
            for (int s = 1; s <= seats; ++s)
                if (s != p.winner) {
                    EXPECT_GE(p.result.pays(s), 0);
                    paid += p.result.pays(s);
                }
            EXPECT_EQ(p.result.winnerTake, paid);
            EXPECT_EQ(p.result.points[static_cast<size_t>(p.winner - 1)], 0);
        }
    EXPECT_GT(declared, rounds / 2);
    EXPECT_EQ(declared + passed, rounds);
}

// The strong level on every seat, and beside standard seats: every round
// ends with an accepted declaration (it keeps a joker it takes, so nothing
// is passed round for ever), and the strong seat never peeks: it is given
// only views, and a view holds no other hand and no stock.
TEST(PolicyRoundTest, StrongSeatsPlayRoundsToADeclaration) {
    for (int seats = 2; seats <= 4; ++seats)
        for (unsigned strong : {~0u, 1u, 1u << (seats - 1)})
            for (uint64_t seed = 1; seed <= 12; ++seed) {
                const Played p = play(seats, seed * 104729 + static_cast<uint64_t>(seats), 200, strong);
                for (const std::string& f : p.faults) ADD_FAILURE() << seats << " seats, seed " << seed << ": " << f;
                EXPECT_TRUE(p.declared) << seats << " seats, seed " << seed << ": " << p.moves << " moves";
            }
}

// The policy keeps the hand's arrangement from one view to the next (its
// groups, built at the deal and changed by every card that comes and goes),
// and nothing else: two policies given the same views in the same order,
// with the same random numbers, answer alike.
TEST(PolicyRoundTest, TheSameViewsGiveTheSameMoves) {
    for (int seats : {2, 4}) {
        uint64_t seed = 4242;
        Played p = play(seats, seed, 200);
        while (!p.declared && seed < 4300) p = play(seats, ++seed, 200);  // a round played to its end
        ASSERT_TRUE(p.declared);
        ASSERT_TRUE(p.faults.empty());
        ASSERT_FALSE(p.seatOneViews.empty());
        // Seat 1's policy drew its random numbers from the generator shared by
        // all seats; a replay of seat 1 alone cannot share it, so it is given
        // none, and the replay stops at the first random choice (none in most
        // rounds).
        StandardPolicy::Hooks hooks;
        int draws = 0;
        hooks.range = [&draws](int lo, int) {
            ++draws;
            return lo;
        };
        StandardPolicy again(std::move(hooks));
        size_t replayed = 0;
        for (size_t i = 0; i < p.seatOneViews.size() && draws == 0; ++i) {
            const rules::Move m = again.nextMove(p.seatOneViews[i]);
            if (draws > 0) break;
            EXPECT_EQ(moveText(m), moveText(p.seatOneMoves[i])) << "move " << i;
            ++replayed;
        }
        EXPECT_GT(replayed, 4u);  // past the first draw and discard
    }
}

}  // namespace
}  // namespace bottest
