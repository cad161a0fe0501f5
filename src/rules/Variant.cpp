/*
 * Turns arranged hands into points and a round's points into coins or chips. All three variants
 * price a hand through arrangedPoints(), and the resulting points, one per seat, are what settle()
 * takes. PointsVariant and DealsVariant share settleChips() at different stakes, while PoolVariant
 * moves no chips and judges the game by running totals instead. The variants keep nothing between
 * calls but a limit or deal count fixed at construction.
 */
#include "rules/Variant.h"

#include "rules/MeldRules.h"

namespace rules {

std::vector<int32_t> settleChips(const std::vector<int>& points, int winner, int stake) {
    std::vector<int32_t> out(points.size(), 0);
    uint32_t sum = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        if (static_cast<int>(i) + 1 == winner) continue;
        const uint32_t pay = static_cast<uint32_t>(points[i]) * static_cast<uint32_t>(stake);
        // 30 points at stake 10 store -300, formed by unsigned subtraction so that an overflow
        // wraps.
        out[i] = static_cast<int32_t>(0u - pay);
        sum += static_cast<uint32_t>(out[i]);
    }
    // Negating the losers' sum makes the chips add up to zero modulo 2^32: -300 and -200 give the
    // winner 500.
    const int32_t total = static_cast<int32_t>(0u - sum);
    if (winner >= 1 && winner <= static_cast<int>(out.size())) out[static_cast<size_t>(winner - 1)] = total;
    return out;
}

int PointsVariant::handPoints(const Arrangement& hand) const { return arrangedPoints(hand); }

int arrangedPoints(const Arrangement& hand) {
    std::vector<CardValue> sorted;
    std::vector<const CardValue*> view;
    meld::Classification c;
    meld::MeldTally tally;
    int meldPoints = 0, otherPoints = 0;
    for (const auto& g : hand.groups) {
        // Sorting works on a copy, so the seat's own order survives. The view points into that
        // copy and must be rebuilt after each sort.
        sorted = g;
        meld::sortGroupOrder(sorted);
        view.clear();
        for (const CardValue& v : sorted) view.push_back(&v);
        meld::classify(view, meld::Variant::Bot, c);  // the verdict, without the display moves
        tally.count(c.meld);
        (meld::isMeld(c.meld) ? meldPoints : otherPoints) += c.points;
    }
    for (const CardValue& v : hand.loose) otherPoints += v.GetPoints();
    // With melds worth 45 and other cards worth 12, the hand costs 12 when the required runs are
    // there and 57 when not.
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
    // Summed afresh from the losers, so the take is right even for a winner outside the seats,
    // whom settleChips() gives no entry.
    r.winnerTake = static_cast<int32_t>(0u - sum);
    return r;
}

PoolVariant::PoolVariant(int limit) : limit_(limit == 201 ? 201 : 101) {}

int PoolVariant::dropCost(bool hasDrawn) const {
    if (limit_ == 201) return hasDrawn ? 50 : 25;
    return hasDrawn ? 40 : 20;
}

RoundResult PoolVariant::settle(const std::vector<int>& points, int winner, const TableConfig&) const {
    RoundResult r;
    r.winner = winner;
    r.points = points;
    r.chips.assign(points.size(), 0);
    return r;
}

bool PoolVariant::gameOver(const std::vector<RoundResult>& rounds) const {
    // Without this, no rounds would mean nobody under the limit, which counts as over below.
    if (rounds.empty()) return false;
    std::vector<long long> totals;
    for (const RoundResult& r : rounds) {
        if (totals.size() < r.points.size()) totals.resize(r.points.size(), 0);
        for (size_t i = 0; i < r.points.size(); ++i) totals[i] += r.points[i];
    }
    int under = 0;
    // A total equal to the limit is already out: 101, 60 and 130 in Pool 101 leave one seat under,
    // so the game ends.
    for (long long t : totals) under += t < limit_;
    return under <= 1;
}

DealsVariant::DealsVariant(int deals) : deals_(deals == 3 || deals == 6 ? deals : 2) {}

RoundResult DealsVariant::settle(const std::vector<int>& points, int winner, const TableConfig&) const {
    RoundResult r;
    r.winner = winner;
    r.points = points;
    // One chip per point, whatever the table's stake.
    r.chips = settleChips(points, winner, 1);
    if (winner >= 1 && winner <= static_cast<int>(r.chips.size())) r.winnerTake = r.chips[static_cast<size_t>(winner - 1)];
    return r;
}

const std::vector<std::string>& variantNames() {
    static const std::vector<std::string> names = {"points", "pool101", "pool201", "deals2", "deals3", "deals6"};
    return names;
}

std::unique_ptr<Variant> makeVariant(const std::string& name) {
    if (name == "points") return std::make_unique<PointsVariant>();
    if (name == "pool101") return std::make_unique<PoolVariant>(101);
    if (name == "pool201") return std::make_unique<PoolVariant>(201);
    if (name == "deals2") return std::make_unique<DealsVariant>(2);
    if (name == "deals3") return std::make_unique<DealsVariant>(3);
    if (name == "deals6") return std::make_unique<DealsVariant>(6);
    return nullptr;
}

}  // namespace rules
