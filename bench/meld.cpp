// Cost of the meld rules on typical groups and of scoring a full hand.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "rules/CardText.h"
#include "rules/MeldRules.h"

namespace {

meld::Cards group(const std::vector<std::string>& names, int wildRank = 0) {
    meld::Cards g;
    for (const auto& n : names) {
        auto cv = parseCard(n);
        if (!cv) continue;
        if ((*cv)->rank == wildRank) (*cv)->setJoker(true);
        g.push_back(*cv);
    }
    meld::sortGroupOrder(g);
    return g;
}

// The game runs with the log switched off; so does the benchmark.
void classifyGroup(benchmark::State& state, const meld::Cards& g, meld::Variant v) {
    eng::Log::setEnabled(false);
    for (auto _ : state) {
        auto c = meld::classify(g, v);
        benchmark::DoNotOptimize(c);
    }
}

void BM_PureRun3(benchmark::State& s) { classifyGroup(s, group({"3H", "4H", "5H"}), meld::Variant::Human); }
void BM_RunWithJoker4(benchmark::State& s) {
    classifyGroup(s, group({"5S", "7S", "8S", "PJ"}), meld::Variant::Human);
}
void BM_SetWithJokers(benchmark::State& s) {
    classifyGroup(s, group({"9C", "9H", "PJ", "4D"}, 4), meld::Variant::Human);
}
void BM_DeadWood6(benchmark::State& s) {
    classifyGroup(s, group({"2C", "7C", "KD", "5H", "9S", "JS"}), meld::Variant::Human);
}
void BM_DeadWood6Bot(benchmark::State& s) {
    classifyGroup(s, group({"2C", "7C", "KD", "5H", "9S", "JS"}), meld::Variant::Bot);
}

// A 14-card hand in five groups, scored as the hand does after every change.
void BM_HandPoints14(benchmark::State& state) {
    const std::vector<meld::Cards> hand = {
        group({"3H", "4H", "5H"}), group({"9S", "10S", "PJ"}), group({"7C", "7D", "7S"}),
        group({"2D", "KD", "QC"}), group({"AS", "5C"}),
    };
    for (auto _ : state) {
        int total = 0;
        for (const auto& g : hand) total += meld::CountPoints(g);
        benchmark::DoNotOptimize(total);
    }
}

}  // namespace

BENCHMARK(BM_PureRun3);
BENCHMARK(BM_RunWithJoker4);
BENCHMARK(BM_SetWithJokers);
BENCHMARK(BM_DeadWood6);
BENCHMARK(BM_DeadWood6Bot);
BENCHMARK(BM_HandPoints14);
