/*
 * Builds the statistics panel once, hidden, and leaves its contents to StatisticsPanel.
 * buildStatisticsPanel creates the labels, tiles and chart pictures at fixed places and stores
 * pointers to the changing ones in that component's fields. Fixed captions are made with text and
 * follow the language by key, while figures, names and titles start as placeholders for the
 * component to fill. Sizes and row counts come from StatisticsPanel's constants, so the layout
 * follows when those change.
 */
#include "scenes/MenuStatistics.h"

#include <string>

#include "art/ChartArt.h"
#include "art/TableArt.h"
#include "lang/LocalizedText.h"
#include "rewards/StatisticsPanel.h"
#include "scenes/MenuWidgets.h"
#include "ui/SceneKit.h"

namespace scenes {

using eng::Color;
using eng::GameObject;
using eng::Vec2;
using eng::Vec3;
using kit::Palette;

namespace {

// Positions count from the panel's centre, so x runs from -580 to 580 and y from -330 to 330. The
// figures and the table take the left half, the charts the right.
constexpr Vec2 kPanelSize{1160, 660};
constexpr float kChartX = 310;  // the charts' centre
// The charts' titles and scale labels are placed relative to these centres and the legend relative
// to kPointsY, so each chart moves together with what belongs to it.
constexpr float kBalanceY = 120, kPointsY = -95;

Color captionColor() { return Color::rgba8(200, 210, 225); }

// A label whose text the panel sets, in the saved language's font.
eng::Text* filled(GameObject* parent, const std::string& name, Vec2 size, Vec3 pos, int fontSize, Color color,
                  eng::TextAlign align, int scriptBonus = 4) {
    GameObject* g = plain(parent, name, "", size, pos, fontSize, color, align);
    // The bonus replaces the component's own value, which lets each label choose how much larger a
    // non-Latin script may be drawn in its box.
    if (auto* lt = LocalizedText::attach(g, "")) lt->scriptSizeBonus = scriptBonus;
    return g->getComponent<eng::Text>();
}

// A figure: its caption above and its value below, in a tile.
eng::Text* tile(GameObject* parent, const std::string& name, const std::string& key, Vec3 pos) {
    // Inside the 84-high box the caption covers 5 to 35 and the value -36 to 4, so the two do not
    // overlap.
    GameObject* box = kit::panel(parent, name, {250, 84}, pos, Color::rgba8(14, 26, 42, 235),
                                 Color::rgba8(255, 255, 255, 40), 12);
    GameObject* caption = text(box, "Caption", key, {236, 30}, {0, 20, 0}, 18, captionColor());
    if (auto* lt = caption->getComponent<LocalizedText>()) lt->scriptSizeBonus = 2;
    // A long translation may shrink from 18 down to 12 to stay within the tile's width.
    if (auto* t = caption->getComponent<eng::Text>()) t->minFontSize = 12;
    GameObject* value = plain(box, "Value", "0", {236, 40}, {0, -16, 0}, 30, Palette::gold(), eng::TextAlign::Center);
    // No bonus here: the value's box is only 40 high and its size is already 30.
    if (auto* lt = LocalizedText::attach(value, "")) lt->scriptSizeBonus = 0;
    return value->getComponent<eng::Text>();
}

}  // namespace

GameObject* buildStatisticsPanel(GameObject* canvas) {
    auto [root, panel] = modal(canvas, "StatisticsPanel", kPanelSize, "menu_stats");
    eng::Ref<GameObject> self(root);
    // Closing only deactivates the root; the widgets and the component stay for the next opening.
    onClick(closeButton(panel), [self] {
        if (auto* p = self.get()) p->setActive(false);
    });
    // The component sits on the root: it reads the kept rounds each time the
    // panel opens.
    auto* stats = root->addComponent<StatisticsPanel>();

    // A sibling of the figures node, not a child, so the note can be shown while all the figures
    // are hidden.
    GameObject* empty = text(panel, "EmptyNote", "menu_stats_empty", {760, 120}, {0, 0, 0}, 26, captionColor());
    if (auto* t = empty->getComponent<eng::Text>()) t->wrap = true;
    stats->emptyNote = empty;

    // As large as the panel and centred on it, so children placed here use the same coordinates as
    // children of the panel.
    GameObject* figures = kit::node(panel, "Figures", kPanelSize);
    stats->figures = figures;

    // The four figures, two by two.
    stats->rounds = tile(figures, "Rounds", "menu_stats_rounds", {-420, 200, 0});
    stats->winRate = tile(figures, "WinRate", "menu_stats_win_rate", {-160, 200, 0});
    stats->bestStreak = tile(figures, "BestStreak", "menu_stats_best_streak", {-420, 104, 0});
    stats->currentStreak = tile(figures, "CurrentStreak", "menu_stats_current_streak", {-160, 104, 0});

    // The win rate of each variant and table size.
    GameObject* byTable = text(figures, "ByTableCaption", "menu_stats_by_table", {510, 36}, {-290, 30, 0}, 22,
                               Palette::gold(), eng::TextAlign::Left);
    if (auto* lt = byTable->getComponent<LocalizedText>()) lt->scriptSizeBonus = 4;
    // Names and rates are appended in the same pass, so index i in both lists means the same table
    // row.
    for (size_t i = 0; i < StatisticsPanel::kTableRows; ++i) {
        // Rows lie at -14, -56, -98 and so on; with labels 36 high that leaves 6 between them.
        const float y = -14 - 42.f * static_cast<float>(i);
        // The name spans -545 to -255 and the rate -255 to -35, so together they line up with the
        // outer edges of the tiles above.
        stats->tableNames.emplace_back(filled(figures, "TableName" + std::to_string(i), {290, 36}, {-400, y, 0}, 22,
                                              Palette::text(), eng::TextAlign::Left));
        stats->tableRates.emplace_back(filled(figures, "TableRate" + std::to_string(i), {220, 36}, {-145, y, 0}, 22,
                                              Palette::gold(), eng::TextAlign::Right));
    }

    // The coin balance over the latest rounds, the lowest and highest beside it.
    const float chartLeft = kChartX - StatisticsPanel::kChartWidth / 2.f;
    const Vec2 chartSize{static_cast<float>(StatisticsPanel::kChartWidth),
                         static_cast<float>(StatisticsPanel::kChartHeight)};
    // Distance from a chart's centre to the inset edge of its drawing area, so that the high and
    // low labels stand level with the ends of the scale rather than with the picture's border.
    const float half = chartSize.y / 2 - art::kChartInset;
    stats->balanceTitle = filled(figures, "BalanceTitle", {560, 34}, {kChartX - 40, kBalanceY + 100, 0}, 22,
                                 Palette::gold(), eng::TextAlign::Left);
    // The picture starts without a sprite; StatisticsPanel gets the Image to put the drawn chart
    // into.
    stats->balanceChart = kit::picture(figures, "BalanceChart", nullptr, chartSize, {kChartX, kBalanceY, 0},
                                       Color::white(), false)
                              ->getComponent<eng::Image>();
    // A label 110 wide centred 60 left of the chart ends 5 short of it, and right alignment keeps
    // the digits next to the chart whatever their number.
    stats->balanceHigh = plain(figures, "BalanceHigh", "", {110, 26}, {chartLeft - 60, kBalanceY + half, 0}, 18,
                               captionColor(), eng::TextAlign::Right)
                             ->getComponent<eng::Text>();
    stats->balanceLow = plain(figures, "BalanceLow", "", {110, 26}, {chartLeft - 60, kBalanceY - half, 0}, 18,
                              captionColor(), eng::TextAlign::Right)
                            ->getComponent<eng::Text>();

    // The points of each of the latest rounds, 0 to the point cap.
    stats->pointsTitle = filled(figures, "PointsTitle", {560, 34}, {kChartX - 40, kPointsY + 100, 0}, 22,
                                Palette::gold(), eng::TextAlign::Left);
    stats->pointsChart = kit::picture(figures, "PointsChart", nullptr, chartSize, {kChartX, kPointsY, 0},
                                      Color::white(), false)
                             ->getComponent<eng::Image>();
    stats->pointsHigh = plain(figures, "PointsHigh", "", {110, 26}, {chartLeft - 60, kPointsY + half, 0}, 18,
                              captionColor(), eng::TextAlign::Right)
                            ->getComponent<eng::Text>();
    // The points scale starts at zero, so this label is constant and no pointer to it is kept.
    plain(figures, "PointsLow", "0", {110, 26}, {chartLeft - 60, kPointsY - half, 0}, 18, captionColor(),
          eng::TextAlign::Right);

    // What the bars' colours mean.
    struct Key {
        const char* name;
        const char* key;
        eng::Rgba color;
    };
    // The colours are read from art::ChartColors instead of being repeated, so a change there
    // reaches the legend too.
    const Key keys[] = {{"Won", "menu_stats_won", art::ChartColors::won()},
                        {"Lost", "menu_stats_lost", art::ChartColors::lost()},
                        {"Dropped", "menu_stats_dropped", art::ChartColors::dropped()},
                        {"Left", "menu_stats_left", art::ChartColors::left()}};
    const float legendY = kPointsY - chartSize.y / 2 - 26;
    for (int i = 0; i < 4; ++i) {
        // Entries are 125 apart: the dot covers x - 8 to x + 8 and its text x + 12 to x + 112,
        // which ends 5 before the next dot at x + 117.
        const float x = chartLeft + 10 + 125.f * static_cast<float>(i);
        const eng::Rgba c = keys[i].color;
        // The circle is drawn white and takes the entry's colour from the tint.
        kit::picture(figures, std::string("Legend") + keys[i].name, art::circle(16, {255, 255, 255, 255}), {16, 16},
                     {x, legendY, 0}, Color::rgba8(c.r, c.g, c.b), false);
        GameObject* l = text(figures, std::string("LegendText") + keys[i].name, keys[i].key, {100, 30},
                             {x + 62, legendY, 0}, 18, captionColor(), eng::TextAlign::Left);
        if (auto* lt = l->getComponent<LocalizedText>()) lt->scriptSizeBonus = 2;
    }
    return root;
}

}  // namespace scenes
