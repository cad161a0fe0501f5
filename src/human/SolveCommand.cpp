/*
 * Runs the hand solver from command-line words and prints its answer as one JSON line. Words are
 * parsed first, then the hand is checked for size and for impossible cards, and only then are wild
 * cards marked and the solver called. A failed check writes to err and returns 2 before anything
 * reaches out.
 */
#include "human/SolveCommand.h"

#include <ostream>

#include "rules/CardText.h"

namespace meld {

namespace {

using OJson = nlohmann::ordered_json;

OJson cardNames(const Cards& cards) {
    OJson a = OJson::array();
    for (const auto& c : cards) a.push_back(cardToString(*c));
    return a;
}

}  // namespace

// The ordered JSON type keeps keys in the order they are assigned, so moving these lines changes
// the printed output.
OJson solutionJson(const HandSolution& s) {
    OJson j;
    j["points"] = s.points;
    j["requiredMelding"] = s.requiredMelding;
    j["declarable"] = s.declarable;
    j["discard"] = s.discard ? OJson(cardToString(*s.discard)) : OJson(nullptr);
    OJson groups = OJson::array();
    for (const auto& g : s.melds) {
        Cards shown;
        // displayOrder holds indexes into g.cards, so order 2, 0, 1 prints the third card first;
        // at() throws on an index outside the cards.
        for (int i : g.displayOrder) shown.push_back(g.cards.at(static_cast<size_t>(i)));
        OJson o;
        o["cards"] = cardNames(shown);
        o["meld"] = meldName(g.meld);
        o["points"] = g.points;
        groups.push_back(o);
    }
    j["groups"] = groups;
    j["deadwood"] = cardNames(s.deadwood);
    return j;
}

int inspectSolve(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    int wild = 0;
    Cards cards;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--joker") {
            // The rank word is consumed here by ++i, so it is not parsed as a card; --joker as the
            // last word has no rank and is refused.
            auto r = i + 1 < args.size() ? parseRank(args[++i]) : std::nullopt;
            if (!r) {
                err << "rummy-cards: --joker takes a rank (2-10, J, Q, K, A)\n";
                return 2;
            }
            wild = *r;
            continue;
        }
        auto c = parseCard(a);
        if (!c) {
            err << "rummy-cards: not a card: '" << a << "' (cards are written like 9C, 10H, AS, PJ, 7D*)\n";
            return 2;
        }
        cards.push_back(*c);
    }
    if (cards.empty() || cards.size() > static_cast<size_t>(kMaxCards)) {
        err << "rummy-cards: solve takes 1 to " << kMaxCards << " cards (" << kMaxCards
            << " is a drawn hand, which also names the card to throw)\n";
        return 2;
    }
    if (std::string why = impossibleCards(cards); !why.empty()) {
        err << "rummy-cards: impossible hand: " << why << "\n";
        return 2;
    }
    // Marking waits until all words are read, so "9C 4D --joker 9" marks the 9C as well. With wild
    // at 0 nothing is marked.
    for (auto& c : cards)
        if (wild && c->rank == wild) c->setJoker(true);
    const Throw mode = cards.size() == static_cast<size_t>(kMaxCards) ? Throw::Best : Throw::None;
    out << solutionJson(solveHand(cards, wild, mode)).dump() << "\n";
    return 0;
}

}  // namespace meld
