// Card rules at the command line.
//   rummy-cards classify [--joker RANK] CARD...
//       builds one group of the human's hand from the cards and prints its
//       meld, its points and the cards in display order:
//       "SecondRun 12 5S PJ 7S"
// CARD: rank 2-10, J, Q, K, A and suit C, D, H, S ("9C", "10H"), "PJ" for a
// printed joker, a trailing '*' for a wild joker ("9C*"). --joker RANK marks
// every card of that rank as a wild joker, as the cut does.
//   rummy-cards arrange [--joker RANK] [--stake P] [--seed N] CARD...
//       gives the cards to one bot seat in this order, arranges them as after
//       the deal (the wild rank marked as the cut does), re-arranges and
//       prints the seat's groups and analysis as JSON; a hand of 14 counts as
//       drawn and not yet discarded; the bot's random choices come from
//       --seed N (0 when not given), so the same input gives the same answer
//   rummy-cards draw [--joker RANK] [--stake P] [--seed N] --waste CARD CARD...
//       arranges the same way and prints the row of the bot's draw table
//       (1 to 7) that takes the waste card
//   rummy-cards solve [--joker RANK] CARD...
//       the hand solver: the arrangement of fewest points as JSON (groups in
//       display order, deadwood, points); a hand of 14 also names the card to
//       throw
//   rummy-cards classify --batch
//       the same for one group per line of standard input (a line holds the
//       classify arguments), one result line per group, "Error" for a
//       malformed line (the reason goes to standard error with its number);
//       the answers are written out together once the input has ended; a
//       line over 1024 characters is a malformed one, and an input over
//       16 MiB ends the program with status 2
//   rummy-cards --help
// A hand holds at most two of each card and four printed jokers (a shoe of
// two decks); more is refused as an impossible hand.
// Exit status: 0 on success, 2 for a malformed command line or an impossible
// hand (for --batch: a malformed or impossible line).
#include <cstdio>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/Enums.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Version.h"
#include "human/CardGroup.h"
#include "human/MeldRules.h"
#include "human/SolveCommand.h"
#include "scenes/GameScene.h"
#include "table/Card.h"
#include "table/CardText.h"
#include "testkit/BotInspect.h"

namespace {

// Bounds of classify --batch's standard input.
constexpr size_t kMaxBatchBytes = size_t{16} << 20;
constexpr size_t kMaxBatchLine = 1024;

int fail(const std::string& message) {
    std::fprintf(stderr, "rummy-cards: %s\n", message.c_str());
    return 2;
}

// One human group, built in a headless scene of its own; the line it prints.
std::string classifyGroup(const std::vector<CardValueRef>& cards) {
    eng::Engine::reset();
    static const auto cardPrefab = scenes::makeCardTemplate();
    static const auto groupPrefab = scenes::makeHumanGroupTemplate();
    eng::GameObject* root = eng::GameObject::create("Canvas");
    eng::GameObject* hand = eng::GameObject::create("Hand", root);
    eng::GameObject* g = eng::GameObject::instantiate(*groupPrefab, hand);
    CardGroup* group = g->getComponent<CardGroup>();
    std::vector<eng::Ref<Card>> objects;
    for (const auto& cv : cards) {
        eng::GameObject* o = eng::GameObject::instantiate(*cardPrefab, hand);
        Card* c = o->getComponent<Card>();
        c->cardValue = cv;
        c->isFaceUp = true;
        objects.emplace_back(c);
    }
    group->addCards(objects);

    std::string line = meldName(group->meld);
    line += ' ';
    line += std::to_string(group->points);
    for (const auto& ch : g->children())
        if (const Card* c = ch->getComponent<Card>(); c && c->cardValue) line += ' ' + cardToString(*c->cardValue);
    eng::Engine::reset();
    return line;
}

// The cards of one group ([--joker RANK] CARD...), the wild rank marked;
// on a malformed group, nothing and the reason in `error`.
std::vector<CardValueRef> parseGroup(const std::vector<std::string>& args, std::string& error) {
    std::vector<CardValueRef> cards;
    int jokerRank = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--joker") {
            if (i + 1 >= args.size()) {
                error = "--joker needs a rank (2-10, J, Q, K, A)";
                return {};
            }
            auto r = parseRank(args[++i]);
            if (!r) {
                error = "'" + args[i] + "' is not a rank (2-10, J, Q, K, A)";
                return {};
            }
            jokerRank = *r;
            continue;
        }
        auto cv = parseCard(a);
        if (!cv) {
            error = "'" + a + "' is not a card (rank 2-10, J, Q, K, A and suit C, D, H, S; PJ; '*' for a wild joker)";
            return {};
        }
        cards.push_back(*cv);
    }
    if (cards.empty()) {
        error = "classify needs at least one card";
        return {};
    }
    if (std::string why = impossibleCards(cards); !why.empty()) {
        error = "impossible hand: " + why;
        return {};
    }
    if (jokerRank)
        for (auto& cv : cards)
            if (cv->rank == jokerRank) cv->setJoker(true);
    return cards;
}

// The line classifyGroup prints, from the rules alone: the human group
// sorts its cards, classifies them with these rules and shows them in the
// classification's display order.
std::string classifyValues(std::vector<CardValueRef> cards) {
    meld::sortGroupOrder(cards);
    const meld::Classification c = meld::classify(cards, meld::Variant::Human);
    std::string line = meldName(c.meld);
    line += ' ';
    line += std::to_string(c.points);
    for (int i : c.displayOrder) line += ' ' + cardToString(*cards[static_cast<size_t>(i)]);
    return line;
}

// classify --batch: one group per line of standard input, one result line
// per group ("Error" for a malformed one, its reason on standard error),
// written out together at the end.
int classifyBatch(std::istream& in) {
    std::string out, line, error;
    int lineNo = 0, bad = 0;
    size_t total = 0;
    // A line holds a few words; the input is bounded so that an endless one
    // (a device, say) ends with an error instead of growing without end.
    for (;;) {
        // One line, of which at most kMaxBatchLine + 1 characters are kept.
        line.clear();
        bool any = false;
        for (int c; (c = in.get()) != std::char_traits<char>::eof();) {
            any = true;
            if (++total > kMaxBatchBytes) {
                std::fprintf(stderr, "rummy-cards: standard input is larger than %zu bytes\n", kMaxBatchBytes);
                return 2;
            }
            if (c == '\n') break;
            if (line.size() <= kMaxBatchLine) line += static_cast<char>(c);
        }
        if (!any) break;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<CardValueRef> cards;
        if (line.size() > kMaxBatchLine) {
            error = "longer than " + std::to_string(kMaxBatchLine) + " characters";
        } else {
            std::istringstream words(line);
            std::vector<std::string> args{std::istream_iterator<std::string>(words),
                                          std::istream_iterator<std::string>()};
            cards = parseGroup(args, error);
        }
        if (cards.empty()) {
            std::fprintf(stderr, "rummy-cards: line %d: %s\n", lineNo, error.c_str());
            out += "Error\n";
            ++bad;
            continue;
        }
        out += classifyValues(cards);
        out += '\n';
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    return bad ? 2 : 0;
}

int cmdClassify(const std::vector<std::string>& args) {
    if (!args.empty() && args.front() == "--batch") {
        if (args.size() > 1) return fail("classify --batch reads its groups from standard input, one per line");
        return classifyBatch(std::cin);
    }
    std::string error;
    const auto cards = parseGroup(args, error);
    if (cards.empty()) return fail(error);
    std::printf("%s\n", classifyGroup(cards).c_str());
    return 0;
}

int cmdArrange(const std::vector<std::string>& args) { return inspectArrange(args, std::cout, std::cerr); }
int cmdDraw(const std::vector<std::string>& args) { return inspectDraw(args, std::cout, std::cerr); }
int cmdSolve(const std::vector<std::string>& args) { return meld::inspectSolve(args, std::cout, std::cerr); }

struct Command {
    const char* name;
    const char* usage;
    int (*run)(const std::vector<std::string>& args);
};

const Command kCommands[] = {
    {"classify",
     "classify [--joker RANK] CARD...\n"
     "  rummy-cards classify --batch   (one [--joker RANK] CARD... per line of standard input)",
     cmdClassify},
    {"arrange", "arrange [--joker RANK] [--stake P] [--seed N] CARD...", cmdArrange},
    {"draw", "draw [--joker RANK] [--stake P] [--seed N] --waste CARD CARD...", cmdDraw},
    {"solve", "solve [--joker RANK] CARD...", cmdSolve},
};

std::string usageText() {
    std::string text = "usage:";
    for (const auto& c : kCommands) text += std::string("\n  rummy-cards ") + c.usage;
    return text + "\n";
}

int usage() {
    std::fputs(usageText().c_str(), stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (eng::printVersionIfAsked(argc, argv, "rummy-cards")) return 0;
    eng::Log::setEnabled(false);  // the rules' diagnostic lines are not part of the answer
    if (argc < 2) return usage();
    std::string_view name = argv[1];
    if (name == "--help" || name == "-h") {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    std::vector<std::string> args(argv + 2, argv + argc);
    for (const auto& c : kCommands)
        if (name == c.name) return c.run(args);
    std::fprintf(stderr, "rummy-cards: unknown command '%s'\n", argv[1]);
    return usage();
}
