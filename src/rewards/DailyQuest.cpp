/*
 * Keeps the day's quests and credits finished rounds to them. At start it compares the stored day
 * with today, then either draws quests and cuts the counters back or reads the saved draw, builds
 * the rows, and finally adds the rounds played since the last look. The counters are cut back
 * before the rows are built, so that the rows read the new values.
 */
#include "rewards/DailyQuest.h"

#include <ctime>
#include <sstream>

#include "core/UserPrefs.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"
#include "engine/Random.h"
#include "engine/Saturating.h"

namespace {

constexpr const char* kGamesSeen = "DailyQuestGamesSeen";
constexpr const char* kWinsSeen = "DailyQuestWinsSeen";

// Accepts digits only, and at most nine of them, since 999999999 still fits a 32-bit int. out is
// written only on success.
bool parseIndex(const std::string& s, int& out) {
    if (s.empty() || s.size() > 9) return false;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    return true;
}

}  // namespace

int DailyQuest::today() {
    if (dayOfMonth) return dayOfMonth();
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_mday;
}

void DailyQuest::awake() {
    if (instance && instance != this) {
        eng::GameObject::destroy(gameObject());
        return;
    }
    instance = this;
    hookPanels();
}

void DailyQuest::onDestroy() {
    if (instance == this) instance = nullptr;
}

void DailyQuest::start() {
    if (instance != this) return;
    // The day change (the draw, the resets, the chest) and the rounds counted
    // since the last look are saved as one.
    eng::Prefs::Transaction update;
    TodayQuest.clear();
    // CheckDate stores today's day as it compares, so a second call on the same day returns false;
    // the answer is kept in isNewDay.
    isNewDay = CheckDate();
    if (isNewDay) {
        FetchQuest();
        ResetDailyQuest();
        eng::Prefs::setInt("lastTimerCollect", 0);
        OnNewDay.raise();
    } else {
        GetQuestList();
    }
    SetUpQuest();
    CountRounds();
}

bool DailyQuest::CheckDate() {
    const int last = eng::Prefs::getInt(LastDayQuest);
    if (last < 0 || last > 31)
        eng::Log::warning("Daily quests: the saved day " + std::to_string(last) +
                          " is not a day of the month; today counts as a new day");
    const int day = today();
    const bool newDay = last == 0 || last != day;
    eng::Prefs::setInt(LastDayQuest, day);
    return newDay;
}

// Draws without repeats by removing each picked index: from 0,1,2,3,4 a pick at position 3 leaves
// 0,1,2,4. The saved list holds catalogue positions, so reordering the catalogue changes what a
// stored list means.
void DailyQuest::FetchQuest() {
    std::vector<int> remaining;
    for (int i = 0; i < static_cast<int>(achivement.size()); ++i) remaining.push_back(i);
    std::string list;
    for (int k = 0; k < 3 && !remaining.empty(); ++k) {
        const int pos = eng::Random::range(0, static_cast<int>(remaining.size()));
        const int index = remaining[static_cast<size_t>(pos)];
        remaining.erase(remaining.begin() + pos);
        TodayQuest.push_back(achivement[static_cast<size_t>(index)]);
        if (!list.empty()) list += ",";
        list += std::to_string(index);
    }
    eng::Prefs::setString(QuestList, list);
}

void DailyQuest::ResetDailyQuest() {
    // The whole catalogue is cut back, not just the drawn three, because CountRounds advances its
    // quest ids whether or not they were drawn.
    for (const auto& entry : achivement) Decrement(entry.nameId);
}

void DailyQuest::GetQuestList() {
    const std::string text = eng::Prefs::getString(QuestList);
    std::vector<int> indices;
    std::stringstream in(text);
    std::string part;
    bool ok = true;
    while (indices.size() < 3 && std::getline(in, part, ',')) {
        int v = 0;
        if (!parseIndex(part, v) || v >= static_cast<int>(achivement.size())) {
            ok = false;
            break;
        }
        indices.push_back(v);
    }
    const size_t wanted = std::min<size_t>(3, achivement.size());
    // A list such as "4,x,1" stops at the x and leads to a new draw; the counters are not cut back
    // in that case.
    if (!ok || indices.size() < wanted) {
        eng::Log::warning("Malformed quest list \"" + text + "\"; drawing today's quests again");
        TodayQuest.clear();
        FetchQuest();
        return;
    }
    for (int i : indices) TodayQuest.push_back(achivement[static_cast<size_t>(i)]);
}

void DailyQuest::SetUpQuest() { buildRows(TodayQuest); }

void DailyQuest::CountRounds() {
    const int games = UserPrefs::GamesPlayed(), wins = UserPrefs::GamesWon();
    // The first look only takes the counts as they are.
    if (!eng::Prefs::hasKey(kGamesSeen) || !eng::Prefs::hasKey(kWinsSeen)) {
        eng::Prefs::setInt(kGamesSeen, games);
        eng::Prefs::setInt(kWinsSeen, wins);
        return;
    }
    const int newGames = eng::saturatingSub(games, eng::Prefs::getInt(kGamesSeen));
    const int newWins = eng::saturatingSub(wins, eng::Prefs::getInt(kWinsSeen));
    // The marks move even when the totals have dropped, so counting resumes from the lower value.
    // From 12 seen games to 15, each id in roundQuestIds advances three times.
    eng::Prefs::setInt(kGamesSeen, games);
    eng::Prefs::setInt(kWinsSeen, wins);
    if (newGames <= 0 && newWins <= 0) return;
    // The panels are rebuilt once at the end rather than after every step.
    auto hook = std::move(onRecordsChanged);
    // A moved-from std::function has an unspecified value, so it is emptied explicitly.
    onRecordsChanged = nullptr;
    // At most 1000 rounds are credited per look; the marks have already moved, so a surplus is not
    // credited later.
    for (int i = 0; i < newGames && i < 1000; ++i)
        for (const auto& id : roundQuestIds) Increment(id);
    for (int i = 0; i < newWins && i < 1000; ++i)
        for (const auto& id : winQuestIds) Increment(id);
    onRecordsChanged = std::move(hook);
    if (onRecordsChanged) onRecordsChanged();
}
