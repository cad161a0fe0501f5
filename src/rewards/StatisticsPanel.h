#pragma once
// The statistics panel of the profile: rounds played, the win rate overall
// and by variant and table size, the best and the current run of rounds
// won, and two charts (the coin balance over the latest rounds, the points
// of each of the latest rounds). It reads the kept rounds (RoundHistory)
// afresh each time it opens; with none kept it shows only its empty-state
// line.
#include <vector>

#include "core/RoundHistory.h"
#include "engine/Object.h"
#include "engine/Ui.h"

class StatisticsPanel : public eng::ComponentOf<StatisticsPanel> {
public:
    static constexpr int kChartWidth = 480;
    static constexpr int kChartHeight = 150;
    static constexpr size_t kTableRows = 5;

    eng::Ref<eng::GameObject> figures;    // everything shown once a round is kept
    eng::Ref<eng::GameObject> emptyNote;  // shown while none is
    eng::Ref<eng::Text> rounds, winRate, bestStreak, currentStreak;
    // One line per variant and table size: its name and its win rate.
    std::vector<eng::Ref<eng::Text>> tableNames, tableRates;
    eng::Ref<eng::Image> balanceChart, pointsChart;
    eng::Ref<eng::Text> balanceTitle, balanceHigh, balanceLow;
    eng::Ref<eng::Text> pointsTitle, pointsHigh;

    void onEnable() override;
    void requiredReferences(eng::RequiredRefs& r) override;

    // Shows the figures of the kept rounds.
    void refresh();
    void show(const RoundFigures& f);
    const RoundFigures& shown() const { return shown_; }

    // "Points, 2 players" in the saved language.
    static std::string tableName(const RoundFigures::TableRate& t);

private:
    RoundFigures shown_;
};
