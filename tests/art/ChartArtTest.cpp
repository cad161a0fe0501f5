// The statistics' charts: where the line and the bars land in the picture.
#include "art/ChartArt.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

bool near(const eng::Rgba& a, const eng::Rgba& b) {
    return a.a > 200 && std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) < 45;
}

// The rows of column x whose pixel is close to c: the first and the last (-1 when none).
std::pair<int, int> rowsOf(const eng::Picture& p, int x, eng::Rgba c) {
    int first = -1, last = -1;
    for (int y = 0; y < p.height(); ++y)
        if (near(p.at(x, y), c)) {
            if (first < 0) first = y;
            last = y;
        }
    return {first, last};
}

int count(const eng::Picture& p, eng::Rgba c) {
    int n = 0;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) n += near(p.at(x, y), c);
    return n;
}

TEST(ChartArtTest, TheBalanceLineRunsFromTheLowestToTheHighestBalance) {
    const int w = 200, h = 100, top = art::kChartInset, bottom = h - art::kChartInset;
    const eng::Picture p = art::balanceChart({100, 300, 200}, w, h);
    ASSERT_EQ(p.width(), w);
    ASSERT_EQ(p.height(), h);
    const eng::Rgba line = art::ChartColors::line();
    // The highest balance in the middle touches the top of the plot.
    auto [mFirst, mLast] = rowsOf(p, w / 2, line);
    EXPECT_NEAR(mFirst, top, 3);
    EXPECT_LT(mLast, top + 6) << "only the line is drawn in the line's colour";
    // The lowest, at the left, the bottom; the last, halfway up, ends in a dot.
    EXPECT_NEAR(rowsOf(p, art::kChartInset + 2, line).first, bottom, 4);
    EXPECT_NEAR(rowsOf(p, w - art::kChartInset - 6, line).first, (top + bottom) / 2, 6);
    // Equal balances draw a flat line in the middle; none, no line.
    const eng::Picture flat = art::balanceChart({500, 500, 500, 500}, w, h);
    EXPECT_NEAR(rowsOf(flat, w / 3, line).first, (top + bottom) / 2, 2);
    EXPECT_EQ(count(art::balanceChart({}, w, h), line), 0);
    EXPECT_GT(count(art::balanceChart({700}, w, h), line), 20) << "one round shows its dot";
}

TEST(ChartArtTest, TheBarsStandForThePointsOnAFixedScaleInTheResultsColours) {
    const int w = 314, h = 100, top = art::kChartInset, bottom = h - art::kChartInset;
    using K = art::BarKind;
    const eng::Picture p = art::pointsChart({80, 40, 0, 200}, {K::Lost, K::Dropped, K::Won, K::Left}, 80, w, h);
    const float pitch = (w - 2.f * art::kChartInset) / 4;
    auto centre = [&](int i) { return static_cast<int>(art::kChartInset + pitch * (i + 0.5f)); };
    // A full count reaches the top; half of it, halfway.
    auto [f0, l0] = rowsOf(p, centre(0), art::ChartColors::lost());
    EXPECT_NEAR(f0, top, 1);
    EXPECT_NEAR(l0, bottom - 1, 1);
    EXPECT_NEAR(rowsOf(p, centre(1), art::ChartColors::dropped()).first, (top + bottom) / 2, 1);
    // A round won is a dot on the base line; points beyond the scale stop at its top.
    auto [f2, l2] = rowsOf(p, centre(2), art::ChartColors::won());
    EXPECT_GT(f2, bottom - 10);
    EXPECT_LE(l2, bottom);
    EXPECT_NEAR(rowsOf(p, centre(3), art::ChartColors::left()).first, top, 1);
    // Between two bars the plot is clear.
    EXPECT_EQ(rowsOf(p, (centre(0) + centre(1)) / 2, art::ChartColors::lost()).first, -1);
    EXPECT_EQ(count(art::pointsChart({}, {}, 80, w, h), art::ChartColors::lost()), 0);
}

}  // namespace
