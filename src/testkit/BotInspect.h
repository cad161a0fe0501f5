#pragma once
// One bot seat on a minimal table (dealer with the real card template, the
// piles, the board, the motion helper and a bot seat from the real seat
// template), for the rules inspector and the tests. Nothing runs by itself:
// the caller hands out cards and calls the bot's operations, and steps frames
// when routines are involved.
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "engine/Json.h"
#include "rules/CardValue.h"

class Bot;
class BotCardGroup;
class BoardManager;
struct HandCard;

class BotTable {
public:
    // Builds the table into the current scene (call eng::Engine::reset()
    // first when a previous table is still there).
    explicit BotTable(int stake = 10);

    Bot* bot() const;
    BoardManager* board() const;

    // Gives the values to the seat in this order, as the dealer does.
    // Returns the policy's records of them.
    std::vector<HandCard*> give(const std::vector<CardValueRef>& cards);
    // The first arrangement, the wild rank marked (when given) as the cut
    // does, then a re-arrangement and the points: the rules inspector's view
    // of a hand. A hand of 14 counts as drawn and not yet discarded.
    void arrange(const std::vector<CardValueRef>& cards, std::optional<int> jokerRank);
    // A drawn card that has just arrived in the hand (joined the hand list,
    // face up and selected), not placed yet.
    HandCard* arrive(CardValueRef cv);
    // A new group of the seat from these cards (last in display order).
    BotCardGroup* group(const std::vector<HandCard*>& cards);

    // The waste pile holds exactly this card (or nothing); the stock these
    // values, top first.
    void setWaste(CardValueRef cv);
    void setStock(const std::vector<CardValueRef>& cards);

    // The inspector's JSON of the hand (members in the documented order).
    nlohmann::ordered_json describe();
    static nlohmann::ordered_json describeGroup(const BotCardGroup& g);
};

// Subcommands of the rules inspector (args without the subcommand name).
// Exit status 0, or 2 for a bad command line or an impossible hand (message
// on err). The shared random generator is seeded with --seed (0 by default)
// first, so an answer depends on the arguments alone.
//   arrange [--joker RANK] [--stake P] [--seed N] CARD...
//   draw [--joker RANK] [--stake P] [--seed N] --waste CARD CARD...
int inspectArrange(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int inspectDraw(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
