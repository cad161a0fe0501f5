// Cost of classifying one group object of the human's hand (CardGroup::CheckMeld,
// sibling order included) and of scoring a 14-card hand in groups
// (User::CalculatePoints, check marks and declare button included).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/PrefStore.h"
#include "engine/Ui.h"
#include "human/CardGroup.h"
#include "human/User.h"
#include "rules/CardText.h"
#include "scenes/GameScene.h"
#include "table/BoardManager.h"
#include "table/Card.h"
#include "table/Dealer.h"

namespace {

// A small table: the board, the dealer's card template and the human seat.
struct Table {
    std::filesystem::path dir;
    User* user = nullptr;

    Table() {
        // The process id in the folder name keeps two runs at the same time apart.
        dir = std::filesystem::temp_directory_path() / ("bench-table-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        eng::Paths::setDataDir(dir);
        eng::Prefs::open(dir / "prefs.sqlite");
        eng::Engine::reset();
        eng::Log::setEnabled(false);
        eng::GameObject* root = eng::GameObject::create("Canvas");
        auto* board = root->addComponent<BoardManager>();
        board->table.seats = 1;
        BoardManager::keepLogOn = false;
        root->addComponent<Dealer>()->cardPrefab = scenes::makeCardTemplate();
        eng::GameObject* player = eng::GameObject::create("Player", root);
        user = player->addComponent<User>();
        user->playerID = 1;
        board->currentTurn = 1;
        eng::GameObject* hand = eng::GameObject::create("Hand", player);
        hand->addComponent<eng::HorizontalLayout>();
        user->handCard = hand;
        user->groupPrefab = scenes::makeHumanGroupTemplate();
    }
    ~Table() {
        // The engine is reset while the preference store is still open, and the folder goes only
        // after the store inside it is closed.
        eng::Engine::reset();
        eng::Prefs::close();
        // With an error code the removal reports a failure instead of throwing, which a destructor
        // must not do; a folder that cannot be removed is left behind.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // Adds one group to the hand: the old selection is dropped, each card is added and then
    // selected as the newest entry of cardsObj, and createGroup works on that selection. Calls add
    // up, so several of them build one hand. Each text must be one that parseCard accepts, as its
    // result is dereferenced at once.
    CardGroup* group(const std::vector<std::string>& cards) {
        user->removeAllSelectedCards();
        for (const auto& t : cards) {
            user->addCard(*parseCard(t));
            Card* c = user->cardsObj.back().get();
            c->isFaceUp = true;
            user->addSelectedCards(c);
        }
        return user->createGroup();
    }
};

// The table and its group are built before the loop, so only CheckMeld is timed, over and over on
// the same cards.
void checkMeld(benchmark::State& state, std::vector<std::string> cards) {
    Table t;
    CardGroup* g = t.group(cards);
    for (auto _ : state) {
        g->CheckMeld();
        benchmark::DoNotOptimize(g->meld);
    }
}

void BM_CheckMeld_PureRun(benchmark::State& s) { checkMeld(s, {"4H", "5H", "6H", "7H"}); }
void BM_CheckMeld_RunWithJoker(benchmark::State& s) { checkMeld(s, {"5S", "PJ", "7S", "8S"}); }
void BM_CheckMeld_Set(benchmark::State& s) { checkMeld(s, {"QD", "QC", "QS"}); }
void BM_CheckMeld_DeadWood7(benchmark::State& s) { checkMeld(s, {"2C", "7C", "9D", "JD", "4H", "KS", "AS"}); }

// The groups hold 3 + 3 + 3 + 3 + 2 = 14 cards, one more than a dealt hand of 13, so
// canDiscardCard is set as for a player who has drawn and not yet thrown a card.
void BM_CalculatePoints_14Cards(benchmark::State& state) {
    Table t;
    t.group({"4H", "5H", "6H"});
    t.group({"7S", "PJ", "9S"});
    t.group({"QD", "QC", "QS"});
    t.group({"2D", "3D", "4D"});
    t.group({"9C", "KC"});
    t.user->canDiscardCard = true;
    for (auto _ : state) {
        t.user->CalculatePoints();
        benchmark::DoNotOptimize(t.user->points);
    }
    // The score of the last pass is shown beside the time, so a change in the scoring shows up as
    // another figure.
    state.counters["points"] = t.user->points;
}

}  // namespace

BENCHMARK(BM_CheckMeld_PureRun);
BENCHMARK(BM_CheckMeld_RunWithJoker);
BENCHMARK(BM_CheckMeld_Set);
BENCHMARK(BM_CheckMeld_DeadWood7);
BENCHMARK(BM_CalculatePoints_14Cards);
