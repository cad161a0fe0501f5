#include "rewards/CustomeTable.h"

#include <algorithm>

#include "core/Constants.h"
#include "core/UserPrefs.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"
#include "lang/LocalizationManager.h"
#include "rules/TableConfig.h"

namespace {

// The stake stored under key, or the default 10 when none was ever chosen.
// A stored stake that is no stake at all (0, negative, or not a whole number)
// or that the balance cannot cover (TableConfig::minBalance) is replaced by the default with
// a log line; the store keeps what it holds.
int storedOrDefault(int stored, const std::string& key, int64_t coins) {
    if (!eng::Prefs::hasKey(key)) return CustomeTable::kDefaultStake;
    std::string why;
    if (stored <= 0)
        why = "is not a stake";
    else if (const int64_t need = rules::TableConfig{.stake = stored}.minBalance(); coins < need)
        why = "needs " + std::to_string(need) + " coins and the balance is " +
              std::to_string(coins);
    if (why.empty()) return stored;
    // A value of another type than a whole number (a text, a float) reads as 0.
    eng::Log::warning("Stored stake " + std::to_string(stored) + " under " + key + " " + why + "; the stake is " +
                      std::to_string(CustomeTable::kDefaultStake));
    return CustomeTable::kDefaultStake;
}

void show(const eng::Ref<eng::Text>& label, int points) {
    if (auto* t = label.get()) t->text = CustomeTable::stakeText(points);
}

// The balance as a 32-bit integer, saturating instead of wrapping.
int32_t balance32(int64_t coins) {
    return static_cast<int32_t>(std::clamp<int64_t>(coins, INT32_MIN, INT32_MAX));
}

}  // namespace

void CustomeTable::loadStakes() {
    const int64_t coins = UserPrefs::Coins();
    twoPlayerPoints = storedOrDefault(UserPrefs::Points2Player(), Constants::point2p, coins);
    threePlayerPoints = storedOrDefault(UserPrefs::Points3Player(), Constants::point3p, coins);
    fourPlayerPoints = storedOrDefault(UserPrefs::Points4Player(), Constants::point4p, coins);
}

void CustomeTable::awake() { loadStakes(); }

void CustomeTable::start() { showStakes(); }

rules::TableConfig CustomeTable::table(int seats) {
    const int stake = seats == 4   ? fourPlayerPoints.get()
                      : seats == 3 ? threePlayerPoints.get()
                                   : twoPlayerPoints.get();
    return rules::TableConfig{.seats = seats, .stake = stake};
}

void CustomeTable::showStakes() {
    show(twoPlayerPointText, twoPlayerPoints);
    show(threePlayerPointText, threePlayerPoints);
    show(fourPlayerPointText, fourPlayerPoints);
}

std::string CustomeTable::stakeText(int points) {
    return LocalizationManager::fill(LocalizationManager::GetOr("stake_points", "{0}* pt"), {std::to_string(points)});
}

int CustomeTable::getMultiplier(int value) {
    if (value < 100) return 1;
    if (value <= 500) return 2;
    if (value <= 900) return 4;
    if (value <= 4000) return 20;
    if (value <= 9000) return 40;
    if (value < 90001) return 200;
    return 1;
}

int CustomeTable::nextStake(int current, int value, int64_t coins) {
    // Worked in 64 bits so that a large balance or stake cannot wrap around.
    const int64_t candidate = static_cast<int64_t>(current) + static_cast<int64_t>(value) * getMultiplier(current);
    int64_t next;
    if (coins < candidate * rules::kPointCap)
        next = balance32(coins) / rules::kPointCap;
    else
        next = candidate == 60 ? 50 : candidate;
    if (next <= 10) next = 10;
    return static_cast<int>(std::min<int64_t>(next, INT32_MAX));
}

void CustomeTable::IncrTwoPlayerPoints(int value) {
    twoPlayerPoints = nextStake(twoPlayerPoints, value, UserPrefs::Coins());
    show(twoPlayerPointText, twoPlayerPoints);
    UserPrefs::Points2Player(twoPlayerPoints);
}

void CustomeTable::IncrThreePlayerPoints(int value) {
    threePlayerPoints = nextStake(threePlayerPoints, value, UserPrefs::Coins());
    show(threePlayerPointText, threePlayerPoints);
    UserPrefs::Points3Player(threePlayerPoints);
}

void CustomeTable::IncrFourPlayerPoints(int value) {
    fourPlayerPoints = nextStake(fourPlayerPoints, value, UserPrefs::Coins());
    show(fourPlayerPointText, fourPlayerPoints);
    UserPrefs::Points4Player(fourPlayerPoints);
}

void CustomeTable::OnTogggleChange(int p) { player = p; }
