/*
 * Fills the statistics panel's labels and draws its two charts. Each time the panel is enabled,
 * refresh() loads the kept rounds, has RoundFigures work out the figures and passes them to
 * show(). With at least one round played show() writes the texts and charts; with none it only
 * switches from the figures to the empty note.
 */
#include "rewards/StatisticsPanel.h"

#include <algorithm>
#include <string>

#include "art/ChartArt.h"
#include "engine/Required.h"
#include "lang/LocalizationManager.h"
#include "rules/TableConfig.h"

namespace {

using L = LocalizationManager;

// A reference that is not set is skipped, so a label may be left out without a check at each call.
void setText(const eng::Ref<eng::Text>& t, const std::string& s) {
    if (eng::Text* label = t.get()) label->text = s;
}

std::string rate(int won, int played) {
    return L::fill(L::GetOr("menu_stats_rate", "{0} % of {1}"),
                   {std::to_string(RoundFigures::percent(won, played)), std::to_string(played)});
}

// There is no default case: a value outside the four results falls through to the last line and is
// drawn as lost.
art::BarKind barOf(RoundRecord::Result r) {
    switch (r) {
        case RoundRecord::Result::Won: return art::BarKind::Won;
        case RoundRecord::Result::Lost: return art::BarKind::Lost;
        case RoundRecord::Result::Dropped: return art::BarKind::Dropped;
        case RoundRecord::Result::Left: return art::BarKind::Left;
    }
    return art::BarKind::Lost;
}

}  // namespace

void StatisticsPanel::onEnable() { refresh(); }

// The chart titles, the high and low labels and the table rows are not listed, because show()
// tests each of them before use.
void StatisticsPanel::requiredReferences(eng::RequiredRefs& r) {
    r("figures", figures)("emptyNote", emptyNote)("rounds", rounds)("winRate", winRate)("bestStreak", bestStreak)(
        "currentStreak", currentStreak)("balanceChart", balanceChart)("pointsChart", pointsChart);
}

void StatisticsPanel::refresh() {
    show(RoundFigures::of(RoundHistory::load()));
    // The language may have changed while the panel was hidden.
    if (gameObject()) go().broadcastMessage("setFonts");
}

std::string StatisticsPanel::tableName(const RoundFigures::TableRate& t) {
    std::string variant = L::GetOr("menu_stats_variant_" + t.variant, t.variant);
    return L::fill(L::GetOr("menu_stats_table", "{0}, {1} players"), {variant, std::to_string(t.seats)});
}

void StatisticsPanel::show(const RoundFigures& f) {
    // Stored before the early return below, so shown() matches the latest call even when there are
    // no rounds.
    shown_ = f;
    const bool any = f.played > 0;
    if (eng::GameObject* g = figures.get()) g->setActive(any);
    if (eng::GameObject* g = emptyNote.get()) g->setActive(!any);
    if (!any) return;

    setText(rounds, std::to_string(f.played));
    setText(winRate, rate(f.won, f.played));
    setText(bestStreak, std::to_string(f.bestStreak));
    setText(currentStreak, std::to_string(f.currentStreak));
    // The shorter of the two label lists sets the number of rows. With five rows and three tables
    // in f.byTable, rows 0 to 2 are filled and rows 3 and 4 are hidden; byTable is read only for a
    // used row.
    for (size_t i = 0; i < tableNames.size() && i < tableRates.size(); ++i) {
        const bool used = i < f.byTable.size();
        if (eng::Text* t = tableNames[i].get()) t->go().setActive(used);
        if (eng::Text* t = tableRates[i].get()) t->go().setActive(used);
        if (!used) continue;
        setText(tableNames[i], tableName(f.byTable[i]));
        setText(tableRates[i], rate(f.byTable[i].won, f.byTable[i].played));
    }

    const std::string lastN = std::to_string(f.balances.size());
    setText(balanceTitle, L::fill(L::GetOr("menu_stats_balance", "Coin balance, last {0} rounds"), {lastN}));
    // Starting from the first balance instead of 0 keeps the range true to the data: 900, 1200,
    // 1050 gives 900 and 1200. front() needs a balance in the list whenever f.played is above 0.
    int64_t lo = f.balances.front(), hi = f.balances.front();
    for (int64_t b : f.balances) {
        lo = std::min(lo, b);
        hi = std::max(hi, b);
    }
    setText(balanceHigh, std::to_string(hi));
    setText(balanceLow, std::to_string(lo));
    if (eng::Image* img = balanceChart.get()) img->sprite = art::balanceChartSprite(f.balances, kChartWidth, kChartHeight);

    std::vector<int> points;
    std::vector<art::BarKind> kinds;
    // points and kinds are filled in step, so index i means the same round in both.
    for (const RoundRecord& r : f.lastRounds) {
        points.push_back(r.points);
        kinds.push_back(barOf(r.result));
    }
    // The count is read here because the chart call below moves the vector away.
    setText(pointsTitle, L::fill(L::GetOr("menu_stats_points", "Points per round, last {0} rounds"),
                                 {std::to_string(points.size())}));
    // The top label is the fixed point cap, the same value the chart gets, not the highest points
    // among these rounds.
    setText(pointsHigh, std::to_string(rules::kPointCap));
    if (eng::Image* img = pointsChart.get())
        img->sprite = art::pointsChartSprite(std::move(points), std::move(kinds), rules::kPointCap, kChartWidth, kChartHeight);
}
