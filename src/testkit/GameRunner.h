#pragma once
// Plays whole games (rules::Game, every variant) headless with seat
// policies and checks the game's invariants after every deal and at the end.
// No scene: a game is moves on rules::Round. Part of the test kit: used by
// the simulator and the tests, never by the game.
//
//  - Seats: every seat plays the policy named by `bots`; with a human
//    policy named, seat N (the human's seat at the table) plays that one.
//  - After a declaration every other seat still in the deal shows its hand
//    arranged by the hand solver (as the bots show theirs at the table),
//    and the deal is settled.
//  - Timer: with `timer`, every seat has a TurnClock (seat N with the bank);
//    a bot thinks 1 to 3 seconds a move; seat N is away for a whole turn
//    with the chance `awayPerTurn` and otherwise thinks as a bot. A turn
//    whose clock runs out is played by Game::timeOut().
//  - Bounds: a deal still undecided after turnCap moves, or a game not over
//    after dealCap deals, is stopped and counts as unfinished (a violation).
//  - The shoe of every deal is shuffled with one generator seeded by `seed`;
//    the same options give the same games.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rules/Deck.h"
#include "rules/Round.h"
#include "rules/SeatView.h"

namespace sim {

// The simple policy: draws from the stock, declares when the hand solver
// finds a declaration, and otherwise throws the highest card outside the
// solver's melds, one of the highest drawn by its seeded generator when
// several count alike. A deal gone stale (kStaleThrows cards thrown, every
// seat holding what the others wait for) it drops where it may.
inline constexpr size_t kStaleThrows = 400;
class SimplePolicy : public rules::SeatPolicy {
public:
    explicit SimplePolicy(uint64_t seed = 1) : rng_(seed) {}
    rules::Move nextMove(const rules::SeatView& view) override;

private:
    rules::SeededRandom rng_;
};

// The hand solver's policy: the solver's advice for the draw (takes the
// waste card when it helps), its card to throw, and its declaration; a
// stale deal it drops as the simple policy does.
class SolverPolicy : public rules::SeatPolicy {
public:
    rules::Move nextMove(const rules::SeatView& view) override;
};

// The policy of this name: "simple", "solver", or a bot level of the table,
// "standard" (today's bots) or "strong" (the solver's advice over what the
// seat may see), which drop a stale deal as the simple policy does; nullptr for a name this
// build does not have (policyNames() lists those it has). A policy that
// draws random numbers draws them from `seed`.
std::unique_ptr<rules::SeatPolicy> makePolicy(const std::string& name, uint64_t seed = 1);
std::vector<std::string> policyNames();

struct GameOptions {
    std::string variant = "pool101";
    int seats = 4;
    int games = 2000;
    uint64_t seed = 1;
    int stake = 10;          // coins per point (points game)
    int64_t entryFee = 100;  // coins per seat (pool, deals)
    std::string bots = "simple";
    std::string human;       // seat N's policy; empty: as the bots
    bool timer = false;
    double awayPerTurn = 0.25;
    int turnCap = 2000;      // moves in one deal
    int dealCap = 200;       // deals in one game
};

struct GameStats {
    int games = 0;
    int finished = 0;
    long long deals = 0;
    int maxDeals = 0;
    long long moves = 0;
    std::vector<double> wins;  // per seat (s at s - 1); a shared win counts 1 / winners
    int sharedWins = 0;        // games whose prize was shared
    long long drops = 0;                  // drops the policies chose
    long long timeOuts = 0;
    long long timeOutDrops = 0;
    long long eliminations = 0;
    long long coinsIn = 0, coinsOut = 0;  // entry fees paid, prizes paid (pool, deals)
    std::vector<std::string> violations;
};

// Plays the games; an unknown variant or policy name is a violation and no game is played.
GameStats playGames(const GameOptions& o);

}  // namespace sim
