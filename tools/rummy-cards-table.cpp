// The commands of rummy-cards that need the game's headless table: one
// group of the human's hand built in a scene (classify with cards), and the
// bot seat (arrange, draw). rummy-cards starts this program for them, with
// the same arguments, so its own start stays that of the rules alone; the
// answers, messages and exit statuses are rummy-cards' own (see there).
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "human/CardGroup.h"
#include "rules/CardText.h"
#include "rules/MeldRules.h"
#include "scenes/GameScene.h"
#include "table/Card.h"
#include "testkit/BotInspect.h"

namespace {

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

int cmdClassify(const std::vector<std::string>& args) {
    std::string error;
    const auto cards = parseGroup(args, error);
    if (cards.empty()) return fail(error);
    std::printf("%s\n", classifyGroup(cards).c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    eng::Log::setEnabled(false);  // the rules' diagnostic lines are not part of the answer
    if (argc < 2) return fail("rummy-cards-table runs rummy-cards' classify, arrange and draw");
    const std::string_view name = argv[1];
    const std::vector<std::string> args(argv + 2, argv + argc);
    if (name == "classify") return cmdClassify(args);
    if (name == "arrange") return inspectArrange(args, std::cout, std::cerr);
    if (name == "draw") return inspectDraw(args, std::cout, std::cerr);
    return fail("rummy-cards-table runs rummy-cards' classify, arrange and draw");
}
