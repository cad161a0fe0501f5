#include "rules/Variant.h"

#include "rules/MeldRules.h"

namespace rules {

std::vector<int32_t> settleChips(const std::vector<int>& points, int winner, int stake) {
    std::vector<int32_t> out(points.size(), 0);
    uint32_t sum = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        if (static_cast<int>(i) + 1 == winner) continue;
        const uint32_t pay = static_cast<uint32_t>(points[i]) * static_cast<uint32_t>(stake);
        out[i] = static_cast<int32_t>(0u - pay);
        sum += static_cast<uint32_t>(out[i]);
    }
    const int32_t total = static_cast<int32_t>(0u - sum);
    if (winner >= 1 && winner <= static_cast<int>(out.size())) out[static_cast<size_t>(winner - 1)] = total;
    return out;
}

int PointsVariant::handPoints(const Arrangement& hand) const {
    std::vector<CardValue> sorted;
    std::vector<const CardValue*> view;
    meld::Classification c;
    meld::MeldTally tally;
    int meldPoints = 0, otherPoints = 0;
    for (const auto& g : hand.groups) {
        sorted = g;
        meld::sortGroupOrder(sorted);
        view.clear();
        for (const CardValue& v : sorted) view.push_back(&v);
        meld::classify(view, meld::Variant::Bot, c);  // the verdict, without the display moves
        tally.count(c.meld);
        (meld::isMeld(c.meld) ? meldPoints : otherPoints) += c.points;
    }
    for (const CardValue& v : hand.loose) otherPoints += v.GetPoints();
    return meld::cappedPoints(tally.required() ? otherPoints : meldPoints + otherPoints);
}

RoundResult PointsVariant::settle(const std::vector<int>& points, int winner, const TableConfig& table) const {
    RoundResult r;
    r.winner = winner;
    r.points = points;
    r.chips = settleChips(points, winner, table.stake);
    uint32_t sum = 0;
    for (size_t i = 0; i < r.chips.size(); ++i)
        if (static_cast<int>(i) + 1 != winner) sum += static_cast<uint32_t>(r.chips[i]);
    r.winnerTake = static_cast<int32_t>(0u - sum);
    return r;
}

}  // namespace rules
