// The bot levels against each other, headless over rules::Round: one seat
// plays the strong level (its place turning round the table from round to
// round), the others the standard level; 1,000 seeded rounds at 2 and at 4
// seats, at stake 10 (a waste joker is thrown back by the standard level)
// and 200 (it is kept).
//
//   StrongVsStandard/<seats>/<stake>   strong_wins_pct: the strong seat's
//       share of the declared rounds (a fair share is 100 / seats);
//       unfinished: rounds nobody declared within the move limit;
//       turns_mean: draws per declared round, all seats together
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bots/StandardPolicy.h"
#include "bots/StrongPolicy.h"
#include "rules/Deck.h"
#include "rules/Round.h"

namespace {

constexpr int kRounds = 1000;
constexpr int kMaxMoves = 3000;

void StrongVsStandard(benchmark::State& state) {
    const int seats = static_cast<int>(state.range(0));
    const int stake = static_cast<int>(state.range(1));
    int strongWins = 0, declared = 0, unfinished = 0;
    long turns = 0;
    for (auto _ : state) {
        strongWins = declared = unfinished = 0;
        turns = 0;
        for (int r = 0; r < kRounds; ++r) {
            const uint64_t seed = 1000003ULL * static_cast<uint64_t>(r + 1) + static_cast<uint64_t>(seats);
            const int strongSeat = r % seats + 1;
            const rules::PointsVariant variant;
            rules::Round round(rules::TableConfig{.seats = seats, .stake = stake}, variant);
            rules::SeededRandom dealing(seed);
            round.deal([&](int lo, int hi) { return dealing.range(lo, hi); });
            rules::SeededRandom choosing(seed ^ 0x5bd1e995ULL);
            std::vector<std::unique_ptr<rules::SeatPolicy>> policy;
            for (int s = 1; s <= seats; ++s) {
                if (s == strongSeat) {
                    policy.push_back(std::make_unique<StrongPolicy>());
                    continue;
                }
                StandardPolicy::Hooks hooks;
                hooks.range = [&choosing](int lo, int hi) { return choosing.range(lo, hi); };
                policy.push_back(std::make_unique<StandardPolicy>(std::move(hooks)));
            }
            int moves = 0, draws = 0;
            while (!round.declared() && moves < kMaxMoves) {
                const int seat = round.turn();
                const rules::Move m = policy[static_cast<size_t>(seat - 1)]->nextMove(round.viewFor(seat));
                ++moves;
                if (round.apply(m) != rules::MoveError::None) break;
                draws += m.kind == rules::MoveKind::DrawStock || m.kind == rules::MoveKind::DrawWaste;
            }
            if (!round.declared()) {
                ++unfinished;
                continue;
            }
            ++declared;
            turns += draws;
            strongWins += round.winner() == strongSeat;
        }
    }
    state.counters["strong_wins_pct"] = declared ? 100.0 * strongWins / declared : 0;
    state.counters["declared"] = declared;
    state.counters["unfinished"] = unfinished;
    state.counters["turns_mean"] = declared ? static_cast<double>(turns) / declared : 0;
}
BENCHMARK(StrongVsStandard)
    ->Args({2, 10})
    ->Args({4, 10})
    ->Args({2, 200})
    ->Args({4, 200})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
