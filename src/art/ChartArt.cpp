/*
 * Turns number series into two small charts, a balance line and a row of points bars, painted over
 * the same dark grid. Each chart function maps its values into the area inside kChartInset, with
 * larger values nearer the top, and returns a finished picture. The sprite variants wrap the same
 * functions in a closure that owns its data.
 */
#include "art/ChartArt.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "art/Raster.h"

namespace art {

namespace {

Rgba plotBack() { return rgb(0x0e1a2a, 235); }
Rgba gridLine() { return rgb(0xffffff, 34); }

// The dark rounded plot with three faint grid lines.
void plot(Picture& pic) {
    const float w = static_cast<float>(pic.width()), h = static_cast<float>(pic.height());
    fillRoundedRect(pic, 0, 0, w, h, 10, plotBack());
    const float top = kChartInset, bottom = h - kChartInset;
    for (int i = 0; i < 3; ++i) {
        // The lines sit at the top, middle and bottom of the plot; flooring y keeps each on one
        // whole pixel row. A height of 128 gives rows 14, 64 and 114.
        const float y = top + (bottom - top) * static_cast<float>(i) / 2.f;
        fillRect(pic, kChartInset, std::floor(y), w - 2 * kChartInset, 1, gridLine());
    }
}

}  // namespace

Rgba ChartColors::line() { return rgb(0xf2c14e); }
Rgba ChartColors::won() { return rgb(0x4cc26a); }
Rgba ChartColors::lost() { return rgb(0xe0564f); }
Rgba ChartColors::dropped() { return rgb(0xe39a3b); }
Rgba ChartColors::left() { return rgb(0x8d99ab); }

Picture balanceChart(const std::vector<int64_t>& balances, int w, int h) {
    Picture pic(w, h);
    plot(pic);
    // minmax_element on an empty series would give iterators that must not be dereferenced, so the
    // bare grid is returned.
    if (balances.empty()) return pic;
    const auto [lo, hi] = std::minmax_element(balances.begin(), balances.end());
    // Subtracting as doubles avoids overflow between far apart int64 values.
    const double low = static_cast<double>(*lo), span = static_cast<double>(*hi) - low;
    const float left = kChartInset, right = static_cast<float>(w - kChartInset);
    const float top = kChartInset, bottom = static_cast<float>(h - kChartInset);
    const size_t n = balances.size();
    std::vector<Pt> pts;
    for (size_t i = 0; i < n; ++i) {
        // A single value is centred, which also avoids dividing by n - 1 = 0.
        const float x = n == 1 ? (left + right) / 2 : left + (right - left) * static_cast<float>(i) / static_cast<float>(n - 1);
        // Balances 100, 300, 200 give t = 0, 1, 0.5.
        const double t = span > 0 ? (static_cast<double>(balances[i]) - low) / span : 0.5;
        pts.push_back({x, bottom - static_cast<float>(t) * (bottom - top)});
    }
    if (n > 1) {
        // The line's points plus two corners on the base line form the closed shaded area.
        std::vector<Pt> area = pts;
        area.push_back({pts.back().x, bottom});
        area.push_back({pts.front().x, bottom});
        fillPolygon(pic, area, Paint::linear({0, top}, {0, bottom}, withAlpha(ChartColors::line(), 0.45f),
                                             withAlpha(ChartColors::line(), 0.02f)));
        Path line;
        line.moveTo(pts[0].x, pts[0].y);
        for (size_t i = 1; i < n; ++i) line.lineTo(pts[i].x, pts[i].y);
        stroke(pic, line, 3.f, ChartColors::line());
    }
    fillCircle(pic, pts.back().x, pts.back().y, 5.f, ChartColors::line());
    fillCircle(pic, pts.back().x, pts.back().y, 2.f, plotBack());
    return pic;
}

Picture pointsChart(const std::vector<int>& points, const std::vector<BarKind>& kinds, int maxPoints, int w, int h) {
    Picture pic(w, h);
    plot(pic);
    // When the lengths differ, the surplus entries of the longer list are ignored.
    const size_t n = std::min(points.size(), kinds.size());
    if (n == 0 || maxPoints <= 0) return pic;
    const float left = kChartInset, right = static_cast<float>(w - kChartInset);
    const float top = kChartInset, bottom = static_cast<float>(h - kChartInset);
    const float pitch = (right - left) / static_cast<float>(n);
    // Bars take 70% of their pitch, held between 2 and 28 pixels.
    const float bar = std::max(2.f, std::min(pitch * 0.7f, 28.f));
    for (size_t i = 0; i < n; ++i) {
        const float cx = left + pitch * (static_cast<float>(i) + 0.5f);
        Rgba c = ChartColors::lost();
        switch (kinds[i]) {
            case BarKind::Won: c = ChartColors::won(); break;
            case BarKind::Lost: c = ChartColors::lost(); break;
            case BarKind::Dropped: c = ChartColors::dropped(); break;
            case BarKind::Left: c = ChartColors::left(); break;
        }
        const float t = static_cast<float>(std::clamp(points[i], 0, maxPoints)) / static_cast<float>(maxPoints);
        const float height = t * (bottom - top);
        // A bar under one pixel would hardly show, so a dot marks the round instead.
        if (height < 1.f) {
            fillCircle(pic, cx, bottom - 4.f, std::min(4.f, bar / 2), c);
            continue;
        }
        fillRoundedRect(pic, cx - bar / 2, bottom - height, bar, height, std::min(3.f, bar / 2), c);
    }
    return pic;
}

eng::Sprite balanceChartSprite(std::vector<int64_t> balances, int w, int h) {
    // The closure takes the vector over, because it can run after the caller's data is gone.
    return laterAlone("chart-balance", [b = std::move(balances), w, h] { return balanceChart(b, w, h); });
}

eng::Sprite pointsChartSprite(std::vector<int> points, std::vector<BarKind> kinds, int maxPoints, int w, int h) {
    return laterAlone("chart-points", [p = std::move(points), k = std::move(kinds), maxPoints, w, h] {
        return pointsChart(p, k, maxPoints, w, h);
    });
}

}  // namespace art
