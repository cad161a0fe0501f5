#pragma once
// The statistics' two charts, drawn by code without text (the panel puts
// the numbers beside them in the player's language):
//  - balanceChart: the coin balance after each round, a line with the area
//    under it shaded, scaled between the lowest and the highest balance
//    (a flat line in the middle when they are equal);
//  - pointsChart: one bar per round, its height the round's points on a
//    fixed scale of 0 to the point cap, coloured by the round's result; a
//    round won (0 points) shows as a green dot on the base line.
// Both leave kChartInset pixels clear on every side of the plot.
#include <cstdint>
#include <vector>

#include "engine/Picture.h"

namespace art {

constexpr int kChartInset = 14;

enum class BarKind { Won, Lost, Dropped, Left };

struct ChartColors {
    static eng::Rgba line();
    static eng::Rgba won();
    static eng::Rgba lost();
    static eng::Rgba dropped();
    static eng::Rgba left();
};

eng::Picture balanceChart(const std::vector<int64_t>& balances, int w, int h);
eng::Picture pointsChart(const std::vector<int>& points, const std::vector<BarKind>& kinds, int maxPoints, int w, int h);

// The same as sprites, drawn on their first use.
eng::Sprite balanceChartSprite(std::vector<int64_t> balances, int w, int h);
eng::Sprite pointsChartSprite(std::vector<int> points, std::vector<BarKind> kinds, int maxPoints, int w, int h);

}  // namespace art
