// Bot hand analysis and whole headless rounds.
//
//   UpdateRequiredCards14   one re-arrangement of a freshly dealt 14-card hand
//                           (median and worst over the dealt hands, and the
//                           worst of each hand's fastest of three)
//   BotTurnAnalysis         the synchronous analyses of one bot turn: placing a
//                           drawn card (PutInToGroup, which re-arranges),
//                           choosing the discard, and the re-arrangement after it
//   HeadlessRound4Seats     one whole 4-seat round of the real "Game" scene
//                           with the fixed frame step, the human seat played
//                           by the built-in policy
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "bots/Bot.h"
#include "core/UserPrefs.h"
#include "core/Wallet.h"
#include "engine/Engine.h"
#include "engine/Http.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/PrefStore.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "scenes/GameScene.h"
#include "table/BoardManager.h"
#include "table/Card.h"
#include "table/Deck.h"
#include "testkit/BotInspect.h"
#include "testkit/RoundRunner.h"

namespace {

using Clock = std::chrono::steady_clock;

// A private preference store for the whole run, removed at exit. The run is
// offline: the table is measured, never the network.
struct Workspace {
    std::filesystem::path dir;
    Workspace() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "bench-bots-XXXXXX").string();
        if (mkdtemp(tmpl.data())) dir = tmpl;
        eng::Paths::setDataDir(dir);
        eng::Prefs::open(dir / "prefs.sqlite");
        Wallet::set(1000000000, Wallet::Reason::Set);
        BoardManager::keepLogOn = false;
        eng::Log::setEnabled(false);
        eng::Http::setOffline(true);
        scenes::registerGameScene();
    }
    ~Workspace() {
        eng::SceneManager::unloadAll();
        eng::Prefs::close();
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
};

Workspace& workspace() {
    static Workspace w;
    return w;
}

// n cards off a shuffled two-deck shoe, and a wild rank (none when the cut
// would be a printed joker, as the cut then skips it).
struct Deal {
    std::vector<CardValueRef> cards;
    CardValueRef extra;  // the next card: a drawn card
    std::optional<int> wild;
};

Deal deal(int n) {
    Deck deck(2);
    Deal d;
    for (int i = 0; i < n; ++i) d.cards.push_back(deck.dealCardValue());
    d.extra = deck.dealCardValue();
    CardValueRef cut = deck.dealCardValue();
    if (cut->rank != 0) d.wild = cut->rank;
    if (d.wild && d.extra->rank == *d.wild) d.extra->setJoker(true);
    return d;
}

void report(benchmark::State& state, std::vector<double>& us) {
    if (us.empty()) return;
    std::sort(us.begin(), us.end());
    state.counters["median_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
    state.counters["worst_us"] = us.back();
}

// The same values, unmarked: a hand dealt again from the same cards.
std::vector<CardValueRef> copyOf(const std::vector<CardValueRef>& cards) {
    std::vector<CardValueRef> out;
    for (const auto& c : cards) out.push_back(makeCard(c->suit, c->rank));
    return out;
}

// One re-arrangement of the hand, as the inspector sees it: arranged after
// the deal, the wild rank marked, between the draw and the discard. Seconds.
double timeRearrangement(const Deal& d) {
    eng::Engine::reset();
    BotTable table(10);
    table.give(copyOf(d.cards));
    Bot* bot = table.bot();
    table.board()->currentTurn = bot->playerID;
    bot->canDiscardCard = bot->policy().canDiscardCard = true;
    bot->OnCardDealt();
    if (d.wild) bot->OnJokerSelected(makeCard(1, *d.wild));
    // Re-arrangements come in later frames than the deal: the groups the
    // deal emptied are gone by then.
    eng::Engine::frame(RoundRunner::kStep);
    const auto t0 = Clock::now();
    bot->policy().UpdateRequiredCards();
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    benchmark::DoNotOptimize(bot->policy().points);
    return s;
}

// Each hand is re-arranged three times from the same deal. The first time is
// the one reported (median, 99th percentile, worst); worst_best3_us is the
// worst hand's time when each hand counts its fastest of the three, which
// keeps the other processes of a busy machine out of that figure.
void UpdateRequiredCards14(benchmark::State& state) {
    workspace();
    eng::Random::seed(11);
    std::vector<double> us;
    double worstBest3 = 0;
    for (auto _ : state) {
        const Deal d = deal(14);
        const double first = timeRearrangement(d);
        const double best = std::min({first, timeRearrangement(d), timeRearrangement(d)});
        state.SetIterationTime(first);
        us.push_back(first * 1e6);
        worstBest3 = std::max(worstBest3, best * 1e6);
    }
    eng::Engine::reset();
    report(state, us);
    state.counters["worst_best3_us"] = worstBest3;
}
BENCHMARK(UpdateRequiredCards14)->UseManualTime()->Iterations(3000)->Unit(benchmark::kMicrosecond);

void BotTurnAnalysis(benchmark::State& state) {
    workspace();
    eng::Random::seed(12);
    std::vector<double> us;
    for (auto _ : state) {
        eng::Engine::reset();
        BotTable table(10);
        Deal d = deal(13);
        table.arrange(d.cards, d.wild);
        StandardPolicy* bot = &table.bot()->policy();
        table.board()->currentTurn = table.bot()->playerID;
        bot->onTurn = bot->canDiscardCard = true;
        HandCard* drawn = table.arrive(d.extra);
        eng::Engine::frame(RoundRunner::kStep);
        const auto t0 = Clock::now();
        bot->PutInToGroup(drawn);
        HandCard* out = bot->GetDiscadableCard();
        bot->clearSelectedCards();
        bot->removeCard(out);
        bot->UpdateRequiredCards();
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(s);
        us.push_back(s * 1e6);
    }
    eng::Engine::reset();
    report(state, us);
}
BENCHMARK(BotTurnAnalysis)->UseManualTime()->Iterations(3000)->Unit(benchmark::kMicrosecond);

void HeadlessRound4Seats(benchmark::State& state) {
    workspace();
    eng::Random::seed(13);
    RoundRunner::Options o;
    o.seats = 4;
    o.checkInvariants = false;
    RoundRunner::playRound(o);  // the first scene load draws the art
    std::vector<double> ms;
    long frames = 0, turns = 0, rounds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        auto res = RoundRunner::playRound(o);
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(s);
        ms.push_back(s * 1e3);
        frames += res.frames;
        turns += res.turns;
        ++rounds;
        Wallet::set(1000000000, Wallet::Reason::Set);
    }
    eng::SceneManager::unloadAll();
    if (rounds) {
        std::sort(ms.begin(), ms.end());
        state.counters["median_ms"] = ms[ms.size() / 2];
        state.counters["worst_ms"] = ms.back();
        state.counters["frames_per_round"] = static_cast<double>(frames) / rounds;
        state.counters["turns_per_round"] = static_cast<double>(turns) / rounds;
        double total = 0;
        for (double m : ms) total += m;
        state.counters["us_per_frame"] = total * 1e3 / static_cast<double>(frames);
    }
}
BENCHMARK(HeadlessRound4Seats)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);

}  // namespace
