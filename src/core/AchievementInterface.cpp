/*
 * Keeps achievement counters as small JSON texts in the preference store, one per id. A change
 * reads the text, parses it, writes the new count back and then calls the shared callback. An
 * empty or malformed record ends the change before anything is written or announced.
 */
#include "core/AchievementInterface.h"

#include <cctype>
#include <climits>
#include <cstdint>
#include <utility>

#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"

namespace {

// Decimal text of a 32-bit signed integer, with optional surrounding blanks
// and sign. Anything else, or a value outside the 32-bit range, gives nothing.
std::optional<int> parseInt32(const std::string& s) {
    size_t i = 0, n = s.size();
    while (i < n && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    while (n > i && std::isspace(static_cast<unsigned char>(s[n - 1]))) --n;
    // The sign is taken once, after the blanks, so "-" alone or "+-5" gives nothing.
    bool neg = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    if (i >= n) return std::nullopt;
    int64_t v = 0;
    for (; i < n; ++i) {
        if (s[i] < '0' || s[i] > '9') return std::nullopt;
        v = v * 10 + (s[i] - '0');
        // Lets 2147483648 through because with a minus sign it is INT_MIN; the check after the
        // sign is applied turns down the positive one. Stopping here on each digit also keeps v
        // from overflowing on long input.
        if (v > static_cast<int64_t>(INT_MAX) + 1) return std::nullopt;
    }
    if (neg) v = -v;
    if (v > INT_MAX || v < INT_MIN) return std::nullopt;
    return static_cast<int>(v);
}

struct StakeId {
    int stake;
    const char* id;
};

constexpr StakeId kStakeIds[] = {
    {10, "Apprentice"},     {50, "Bagman"},       {100, "Best_Bet"},      {250, "Burn_Card"},
    {500, "Card_Shark"},    {1000, "Joker"},      {2500, "Kitty"},        {5000, "Live_Card"},
    {7500, "Lucky_Charm"},  {10000, "Outdraw"},   {12500, "Deadwood"},    {15000, "Real_Money"},
    {25000, "Drink_Pot"},   {30000, "The_Hustler "}, {35000, "Pro_Player"}, {40000, "Grand_Salami"},
    {50000, "High_Limit"},  {100000, "Max_Force"},
};

// Runs after the write, so a callback that reads the record finds the new count.
void notifyChanged() {
    if (AchievementInterface::onRecordsChanged) AchievementInterface::onRecordsChanged();
}

}  // namespace

std::string AchievementInterface::makeRecord(int progress, bool isClaimed) {
    // The count and the flag are both written as strings, and parseRecord() compares the flag by
    // exact case, so "False" must keep its capital.
    return "{\"progress\":\"" + std::to_string(progress) + "\",\"isClaimed\":\"" + (isClaimed ? "True" : "False") +
           "\"}";
}

std::optional<AchievementInterface::Record> AchievementInterface::parseRecord(const std::string& text,
                                                                              const std::string& id) {
    auto fail = [&](const std::string& why) {
        eng::Log::error("Malformed achievement record for '" + id + "': " + why);
        return std::optional<Record>{};
    };
    auto json = eng::parseJsonObject(text, "achievement record '" + id + "'");
    if (!json) return fail("not a JSON object");
    auto it = json->find("progress");
    if (it == json->end()) return fail("no progress");
    std::optional<int> count;
    // Takes the quoted count that makeRecord() writes and also a plain JSON integer; a fraction
    // such as 3.0 is refused.
    if (it->is_string())
        count = parseInt32(it->get<std::string>());
    else if (it->is_number_integer() && it->get<int64_t>() >= INT_MIN && it->get<int64_t>() <= INT_MAX)
        count = static_cast<int>(it->get<int64_t>());
    if (!count) return fail("progress is not a 32-bit integer");
    Record r;
    r.progress = *count;
    // Only the exact text False counts as not claimed.
    auto c = json->find("isClaimed");
    // A missing flag, "false" in lower case or a JSON false all read as claimed.
    r.isClaimed = !(c != json->end() && c->is_string() && c->get<std::string>() == "False");
    return r;
}

std::string AchievementInterface::readRecord(const std::string& id) { return eng::Prefs::getString(id); }

void AchievementInterface::writeRecord(const std::string& id, int progress, bool isClaimed) {
    eng::Prefs::setString(id, makeRecord(progress, isClaimed));
}

void AchievementInterface::Increment(const std::string& id) {
    const std::string text = readRecord(id);
    // Returns before parsing, so an absent record logs no error and is not created.
    if (text.empty()) return;
    auto r = parseRecord(text, id);
    if (!r) return;
    // A counter at the top of the 32-bit range stays there.
    const int next = r->progress == INT_MAX ? INT_MAX : r->progress + 1;
    // The claimed flag is carried over, so counting on does not reopen a claimed record.
    writeRecord(id, next, r->isClaimed);
    notifyChanged();
}

void AchievementInterface::Decrement(const std::string& id) {
    const std::string text = readRecord(id);
    if (text.empty()) return;
    auto r = parseRecord(text, id);
    if (!r) return;
    // 14 becomes 4, while 10, 7 or a negative count becomes 0.
    const int next = r->progress > 10 ? r->progress - 10 : 0;
    writeRecord(id, next, false);
    notifyChanged();
}

std::string AchievementInterface::achievementIdForStake(int stake) {
    // Only an exact stake matches: 100 gives "Best_Bet", 99 gives an empty string.
    for (const auto& s : kStakeIds)
        if (s.stake == stake) return s.id;
    return {};
}

void AchievementInterface::awake() {
    // The first component to awake holds the slot; later ones leave it alone.
    if (!instance) instance = this;
}

void AchievementInterface::onDestroy() {
    // Only the holder clears the slot, so destroying another component does not unset it.
    if (instance == this) instance = nullptr;
}
