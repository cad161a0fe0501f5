/*
 * Turns a settled round the person won into achievement progress: OnRoundSettled() advances the
 * general win count, then UpdateAchievements() advances the one tied to the stake. Lost rounds
 * stop at the first check.
 */
#include "rewards/RoundAchievements.h"

#include <string>

#include "engine/Required.h"
#include "core/AchievementInterface.h"

void RoundAchievements::onEnable() {
    if (ScoreBoard* sb = board.get()) sb->roundSettled.subscribe(this, &RoundAchievements::OnRoundSettled);
}

void RoundAchievements::requiredReferences(eng::RequiredRefs& r) { r("board", board); }

void RoundAchievements::OnRoundSettled(const RoundSettled& round) {
    if (!round.personWon()) return;
    AchievementInterface::Increment("won250");
    UpdateAchievements(round.stake);
}

void RoundAchievements::UpdateAchievements(int points) {
    const std::string id = AchievementInterface::achievementIdForStake(points);
    // An empty id means that the stake has no achievement of its own.
    if (!id.empty()) AchievementInterface::Increment(id);
}

RoundAchievements* RoundAchievements::listenTo(ScoreBoard* board) {
    if (!board) return nullptr;
    auto* a = board->go().addComponent<RoundAchievements>();
    a->board = board;
    return a;
}
