#include "rewards/CustomeTable.h"

#include <algorithm>

#include "core/UserPrefs.h"
#include "table/Dealer.h"

namespace {

int storedOrDefault(int stored) { return stored == 0 ? 10 : stored; }

void show(const eng::Ref<eng::Text>& label, int points) {
    if (auto* t = label.get()) t->text = CustomeTable::stakeText(points);
}

// The balance as a 32-bit integer, saturating instead of wrapping.
int32_t balance32(int64_t coins) {
    return static_cast<int32_t>(std::clamp<int64_t>(coins, INT32_MIN, INT32_MAX));
}

}  // namespace

void CustomeTable::loadStakes() {
    twoPlayerPoints = storedOrDefault(UserPrefs::Points2Player());
    threePlayerPoints = storedOrDefault(UserPrefs::Points3Player());
    fourPlayerPoints = storedOrDefault(UserPrefs::Points4Player());
}

void CustomeTable::awake() { loadStakes(); }

void CustomeTable::start() {
    Dealer::noOfPlayer = player;
    showStakes();
}

void CustomeTable::showStakes() {
    show(twoPlayerPointText, twoPlayerPoints);
    show(threePlayerPointText, threePlayerPoints);
    show(fourPlayerPointText, fourPlayerPoints);
}

std::string CustomeTable::stakeText(int points) { return std::to_string(points) + "* pt"; }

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
    if (coins < candidate * 80)
        next = balance32(coins) / 80;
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

void CustomeTable::OnTogggleChange(int p) {
    player = p;
    Dealer::noOfPlayer = p;
}
