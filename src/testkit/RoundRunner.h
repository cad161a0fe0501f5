#pragma once
// Plays whole rounds of the real "Game" scene headless with the fixed frame
// step: the bots play themselves, the human seat is played by AutoPlayer
// with the chosen policy.
// Part of the test kit: used by the simulator, the benchmarks and the tests,
// never by the game.
//
// The caller prepares the process: a temporary data folder and preference
// store, the seed, the log switch, and the "Game" scene registered.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "human/AutoPlayer.h"
#include "rules/CardValue.h"

class RoundRunner {
public:
    struct Options {
        int seats = 4;
        int stake = 10;
        int turnCap = 500;                 // a round still running after this many turns is stopped
        double maxTurnSeconds = 120;       // game time one turn may take before the round counts as stuck
        bool checkInvariants = true;       // after every turn and at the end
        AutoPlayer::Policy human = AutoPlayer::Policy::Simple;  // who plays the human seat
        // The human seat drops at its turn of this number (1: before its
        // first draw, 20 points; later: 40); 0 = never.
        int humanDropsAtTurn = 0;
        // Called after every frame with the game time since the round began.
        std::function<void(double)> afterFrame;
    };

    struct Result {
        int turns = 0;
        int winner = 0;                    // seat; 0 when the round did not finish
        bool finished = false;             // the score board opened
        bool capped = false;               // stopped at the turn cap
        bool stuck = false;                // a turn did not end in time
        long frames = 0;
        std::vector<int32_t> chips;        // the settlement, seat s at s - 1
        std::vector<int> points;           // final points per seat
        std::vector<std::string> violations;
    };

    // Sets the table statics and plays one round from a fresh scene load.
    static Result playRound(const Options& o);

    // The invariants of a table between turns; one line per violation.
    //  - all 108 values accounted for exactly once: hands, stock, waste pile
    //    and the joker indicator, two of each card and four printed jokers;
    //  - 13 cards in every hand (14 for a seat that declared without
    //    discarding, or that dropped after its draw);
    //  - every card's group lists it and holds its object; every bot card lies
    //    in a group of its seat and every listed bot group holds cards.
    static std::vector<std::string> checkTable();
    // The table against its round (part of checkTable): every seat's hand,
    // the stock and the waste pile as the round keeps them, and no move of
    // the table that the round refused.
    static std::vector<std::string> checkRound();

    // The invariants of the settlement, once the score board is open: the
    // winner shows 0 points; every other seat shows (and pays for) what its
    // hand is worth as its cards lie, each group classified afresh, or the
    // drop's points for a seat that dropped.
    static std::vector<std::string> checkSettlement();
    // Points of a hand from its groups' values and its cards in no group:
    // with a pure sequence and two sequences in all, the cards outside the
    // melds; otherwise every card; at most 80.
    static int handWorth(const std::vector<std::vector<CardValueRef>>& groups, const std::vector<CardValueRef>& loose);

    // Game time of one frame.
    static constexpr double kStep = 1.0 / 15.0;
};
