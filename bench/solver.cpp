// The hand solver on dealt hands.
//
//   SolveDrawnHand14   a freshly dealt 14-card hand and its wild rank: the
//                      best arrangement and the card to throw
//   SolveHand13        a dealt 13-card hand: the best arrangement
//
// Each iteration deals a new hand (not timed) and solves it three times. The
// first solve is the one timed, as the game solves a hand once per change:
// the counters give its median, 99th percentile and worst over the 10000
// hands of the run. worst_best3_us is the worst hand's time when each hand
// counts its fastest of the three solves, which keeps the other processes of
// a busy machine out of that figure.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "engine/Log.h"
#include "engine/Random.h"
#include "rules/HandSolver.h"
#include "table/Deck.h"

namespace {

using Clock = std::chrono::steady_clock;

// n cards off a shuffled two-deck shoe and the wild rank cut after them (the
// cut passes printed jokers over, as the dealer does).
struct Deal {
    meld::Cards cards;
    int wild = 0;
};

Deal deal(int n) {
    Deck deck(2);
    Deal d;
    for (int i = 0; i < n; ++i) d.cards.push_back(deck.dealCardValue());
    for (CardValueRef cut = deck.dealCardValue(); cut; cut = deck.dealCardValue())
        if (cut->rank != 0) {
            d.wild = cut->rank;
            break;
        }
    return d;
}

void report(benchmark::State& state, std::vector<double>& us, const std::vector<double>& best3) {
    if (us.empty()) return;
    std::sort(us.begin(), us.end());
    state.counters["median_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
    state.counters["worst_us"] = us.back();
    state.counters["worst_best3_us"] = *std::max_element(best3.begin(), best3.end());
}

void solveDealt(benchmark::State& state, int n, meld::Throw mode, uint64_t seed) {
    eng::Log::setEnabled(false);
    eng::Random::seed(seed);
    std::vector<double> us, best3;
    us.reserve(10000);
    best3.reserve(10000);
    for (auto _ : state) {
        const Deal d = deal(n);
        double first = 0, fastest = 1e9;
        for (int rep = 0; rep < 3; ++rep) {
            const auto t0 = Clock::now();
            meld::HandSolution s = meld::solveHand(d.cards, d.wild, mode);
            const double secs = std::chrono::duration<double>(Clock::now() - t0).count();
            benchmark::DoNotOptimize(s.points);
            if (rep == 0) first = secs;
            fastest = std::min(fastest, secs);
        }
        state.SetIterationTime(first);
        us.push_back(first * 1e6);
        best3.push_back(fastest * 1e6);
    }
    report(state, us, best3);
}

void SolveDrawnHand14(benchmark::State& state) { solveDealt(state, 14, meld::Throw::Best, 21); }
void SolveHand13(benchmark::State& state) { solveDealt(state, 13, meld::Throw::None, 22); }

}  // namespace

BENCHMARK(SolveDrawnHand14)->UseManualTime()->Iterations(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(SolveHand13)->UseManualTime()->Iterations(10000)->Unit(benchmark::kMicrosecond);
