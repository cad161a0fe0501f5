/*
 * Keeps finished rounds as a ring of text rows in the preference store and works out statistics
 * from them. Adding takes the next sequence number, turns the record into JSON and overwrites the
 * slot that number falls in; loading walks the latest numbers in order and parses their rows. Both
 * go by the stored counter and fall back to scanning all slots when it gives no number. The
 * figures touch no storage, but their streaks and charts rely on the oldest-first order that
 * loading gives.
 */
#include "core/RoundHistory.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <map>
#include <utility>

#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"

using eng::Prefs;

namespace {

// resultNamed searches this list, so a Result left out of it could be written to a row but not
// read back.
constexpr RoundRecord::Result kResults[] = {RoundRecord::Result::Won, RoundRecord::Result::Lost,
                                            RoundRecord::Result::Dropped, RoundRecord::Result::Left};

bool intMember(const eng::Json& j, const char* key, int64_t& out) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer()) return false;
    out = it->get<int64_t>();
    return true;
}

bool stringMember(const eng::Json& j, const char* key, std::string& out) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

int64_t nowSeconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// Sequences 0 and 1000 both fall in slot 0, so the newer record replaces the one written 1000
// rounds before it.
int64_t slotOf(int64_t sequence) { return sequence % RoundHistory::kKeep; }

// The row kept in `slot` when it is a record; a diagnostic line otherwise
// (nothing for a slot never written).
std::optional<RoundRecord> readSlot(int64_t slot) {
    const std::string key = RoundHistory::rowKey(slot);
    const Prefs::Kind kind = Prefs::kindOf(key);
    if (kind == Prefs::Kind::None) return std::nullopt;
    std::optional<RoundRecord> r;
    // A value of another type skips the parse and leaves r empty, so it gets the same warning as
    // unreadable text.
    if (kind == Prefs::Kind::String) r = RoundHistory::fromText(Prefs::getString(key));
    if (!r) eng::Log::warning("Statistics: the record \"" + key + "\" is unreadable and left out");
    return r;
}

// Every record found in the rows, by sequence number: for a counter that
// cannot be trusted.
std::vector<RoundRecord> scanAll() {
    std::vector<RoundRecord> out;
    for (int64_t slot = 0; slot < RoundHistory::kKeep; ++slot) {
        std::optional<RoundRecord> r = readSlot(slot);
        if (!r) continue;
        // A number found outside its own slot is not believed. This also rules out duplicates,
        // since equal numbers share one slot.
        if (slotOf(r->sequence) != slot) {
            eng::Log::warning("Statistics: the record \"" + RoundHistory::rowKey(slot) + "\" is in the wrong place and left out");
            continue;
        }
        out.push_back(std::move(*r));
    }
    // Slot order is not age order once the ring has wrapped: slot 0 may hold 1000 while slot 1
    // still holds 1. add() also needs the highest number last.
    std::sort(out.begin(), out.end(), [](const RoundRecord& a, const RoundRecord& b) { return a.sequence < b.sequence; });
    return out;
}

// The next sequence number as the counter keeps it; nothing (and a line)
// when it is missing while rows exist, or damaged.
std::optional<int64_t> storedNext() {
    const Prefs::Kind kind = Prefs::kindOf(RoundHistory::nextKey);
    // No counter is the normal state before the first record, so this case logs nothing.
    if (kind == Prefs::Kind::None) return std::nullopt;
    if (kind == Prefs::Kind::Int) {
        const int64_t next = Prefs::getInt64(RoundHistory::nextKey);
        if (next >= 0) return next;
    }
    std::string line = "Statistics: the counter \"";
    line += RoundHistory::nextKey;
    line += "\" is damaged; the records are read by their own numbers";
    eng::Log::warning(line);
    return std::nullopt;
}

}  // namespace

// These words are the stored form of a result: changing one makes the rows already written with it
// unreadable.
const char* RoundRecord::name(Result r) {
    switch (r) {
        case Result::Won: return "won";
        case Result::Lost: return "lost";
        case Result::Dropped: return "dropped";
        case Result::Left: return "left";
    }
    return "?";
}

std::optional<RoundRecord::Result> RoundRecord::resultNamed(std::string_view name) {
    for (Result r : kResults)
        if (name == RoundRecord::name(r)) return r;
    return std::nullopt;
}

std::string RoundHistory::rowKey(int64_t slot) { return "stats_round_" + std::to_string(slot); }

std::string RoundHistory::toText(const RoundRecord& r) {
    eng::Json j = eng::Json::object();
    j["v"] = kVersion;
    j["n"] = r.sequence;
    j["kind"] = r.kind;
    j["date"] = r.date;
    j["variant"] = r.variant;
    j["seats"] = r.seats;
    j["stake"] = r.stake;
    j["result"] = RoundRecord::name(r.result);
    j["points"] = r.points;
    j["coins"] = r.coins;
    j["balance"] = r.balance;
    return eng::toJsonText(j);
}

std::optional<RoundRecord> RoundHistory::fromText(std::string_view text) {
    eng::JsonLimits limits;
    limits.maxBytes = 4096;
    limits.maxDepth = 2;
    std::optional<eng::Json> j = eng::parseJsonObject(text, "statistics record", limits);
    if (!j) return std::nullopt;
    RoundRecord r;
    // Read at 64 bits and range-checked below before narrowing, so an oversized number rejects the
    // row instead of wrapping into a plausible int.
    int64_t version = 0, seats = 0, stake = 0, points = 0;
    std::string result;
    // Any version from 1 up is accepted. A negative sequence is refused because its remainder
    // would give a negative slot.
    if (!intMember(*j, "v", version) || version < 1 || !intMember(*j, "n", r.sequence) || r.sequence < 0 ||
        !stringMember(*j, "kind", r.kind) || !intMember(*j, "date", r.date) || !stringMember(*j, "variant", r.variant) ||
        !intMember(*j, "seats", seats) || !intMember(*j, "stake", stake) || !stringMember(*j, "result", result) ||
        !intMember(*j, "points", points) || !intMember(*j, "coins", r.coins) || !intMember(*j, "balance", r.balance))
        return std::nullopt;
    const std::optional<RoundRecord::Result> res = RoundRecord::resultNamed(result);
    if (!res || seats < 1 || seats > 64 || stake < 0 || stake > INT32_MAX || points < 0 || points > INT32_MAX ||
        r.kind.empty() || r.variant.empty())
        return std::nullopt;
    r.result = *res;
    r.seats = static_cast<int>(seats);
    r.stake = static_cast<int>(stake);
    r.points = static_cast<int>(points);
    return r;
}

RoundRecord RoundHistory::add(RoundRecord r) {
    int64_t next = 0;
    if (std::optional<int64_t> stored = storedNext()) {
        next = *stored;
    } else {
        // The next number follows the newest readable row, or stays 0 when there is none.
        const std::vector<RoundRecord> found = scanAll();
        if (!found.empty()) next = found.back().sequence + 1;
    }
    if (r.date == 0) r.date = nowSeconds();
    // Must be set before toText(), which writes it into the row; load() drops a row whose number
    // differs from the expected one.
    r.sequence = next;
    // Lives to the end of the function, so it spans all three writes below.
    Prefs::Transaction together;
    Prefs::setString(rowKey(slotOf(next)), toText(r));
    Prefs::setInt64(nextKey, next + 1);
    Prefs::setInt(versionKey, kVersion);
    return r;
}

std::vector<RoundRecord> RoundHistory::load() {
    const std::optional<int64_t> next = storedNext();
    if (!next) return scanAll();
    std::vector<RoundRecord> out;
    // With the counter at 1003 this reads 3 to 1002, that is slots 3 to 999 and then 0 to 2. The
    // max keeps a short history from starting below 0.
    for (int64_t seq = std::max<int64_t>(0, *next - kKeep); seq < *next; ++seq) {
        std::optional<RoundRecord> r = readSlot(slotOf(seq));
        if (!r) continue;
        if (r->sequence != seq) {
            eng::Log::warning("Statistics: the record \"" + rowKey(slotOf(seq)) + "\" is out of order and left out");
            continue;
        }
        out.push_back(std::move(*r));
    }
    return out;
}

int RoundFigures::percent(int won, int played) {
    if (played <= 0) return 0;
    // Adding half the divisor before dividing rounds to nearest, with halves going up: 2 of 3
    // gives 403 / 6 = 67, and 1 of 8 gives 208 / 16 = 13. The 64-bit product keeps large counts
    // from overflowing.
    return static_cast<int>((static_cast<int64_t>(won) * 200 + played) / (2 * static_cast<int64_t>(played)));
}

RoundFigures RoundFigures::of(const std::vector<RoundRecord>& records) {
    RoundFigures f;
    std::map<std::pair<std::string, int>, TableRate> tables;
    int run = 0;
    // Points into `records`, which stays unchanged here, so only the rounds charted at the end are
    // copied.
    std::vector<const RoundRecord*> rounds;
    for (const RoundRecord& r : records) {
        if (r.kind != "round") continue;
        rounds.push_back(&r);
        const bool won = r.result == RoundRecord::Result::Won;
        ++f.played;
        f.won += won;
        // Won, won, lost, won gives runs of 1, 2, 0, 1: the best streak is 2 and the current one
        // 1.
        run = won ? run + 1 : 0;
        f.bestStreak = std::max(f.bestStreak, run);
        // The first round at a table creates its entry with zero counts; the map's key order later
        // gives byTable its order.
        TableRate& t = tables[{r.variant, r.seats}];
        t.variant = r.variant;
        t.seats = r.seats;
        ++t.played;
        t.won += won;
    }
    f.currentStreak = run;
    for (const auto& entry : tables) f.byTable.push_back(entry.second);
    const size_t n = rounds.size();
    // Taking the smaller of the two keeps the unsigned subtraction from wrapping: 130 rounds start
    // at index 30, 5 rounds at 0.
    for (size_t i = n - std::min(n, kBalanceRounds); i < n; ++i) f.balances.push_back(rounds[i]->balance);
    for (size_t i = n - std::min(n, kPointsRounds); i < n; ++i) f.lastRounds.push_back(*rounds[i]);
    return f;
}
