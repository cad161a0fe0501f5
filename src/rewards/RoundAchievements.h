#pragma once
// Counts a settled round for the achievements and daily quests: a round the
// person won advances "won250" and the achievement of the table's stake
// (AchievementInterface::achievementIdForStake). It listens to the score
// board's roundSettled while it is enabled.
#include "engine/Object.h"
#include "table/ScoreBoard.h"

class RoundAchievements : public eng::ComponentOf<RoundAchievements> {
public:
    eng::Ref<ScoreBoard> board;

    void onEnable() override;
    void requiredReferences(eng::RequiredRefs& r) override;

    void OnRoundSettled(const RoundSettled& round);
    // Advances the achievement of a stake per point; any other stake, none.
    static void UpdateAchievements(int points);

    // Adds the listener to the board's object.
    static RoundAchievements* listenTo(ScoreBoard* board);
};
