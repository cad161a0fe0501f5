#pragma once
// The end of a round: settles the chips (each loser pays its points times the
// stake, the winner collects the total), applies the human's result to the
// saved balance, counts the human's wins, tells whoever counts results
// (achievements, daily quests) through roundSettled, and shows one row per
// seat with its picture, name, final hand, points and chips.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Coroutine.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Ui.h"
#include "rules/TableConfig.h"
#include "table/Move.h"

// A settled round, as the score board settled it.
struct RoundSettled {
    int winner = 0;              // the winner's seat
    int personSeat = 0;          // the seat of the person at the screen (0: none)
    int stake = 0;               // coins per point
    std::vector<int> points;     // what each seat settled for, seat s at s - 1
    std::vector<int32_t> chips;  // what each seat won or paid, seat s at s - 1
    int64_t personCoins = 0;     // what the person's balance moved by
    bool personWon() const { return personSeat != 0 && winner == personSeat; }
};

class ScoreBoard : public eng::ComponentOf<ScoreBoard> {
public:
    static inline ScoreBoard* instance = nullptr;

    eng::Ref<eng::GameObject> scoreBoard;           // the panel
    std::shared_ptr<eng::GameObject> scorePrefab;   // one ScoreItem row
    eng::Ref<eng::GameObject> content;              // container of the rows
    eng::Ref<eng::GameObject> nextRound;            // next-round button
    eng::Ref<eng::GameObject> userWinnerAnimation;  // the human's victory animation
    std::vector<int32_t> chips;                     // per seat, seat s at s - 1

    // Vertical distance between two rows in content.
    float rowPitch = 118.f;

    // Raised once the board shows the round's result (the table's own
    // panels close on it).
    eng::Event<> shown;
    // Raised once per round, when the board shows it, with the settled
    // result. Required: the achievements and daily quests count on it.
    eng::Event<const RoundSettled&> roundSettled;
    // The last round calculateChips() settled.
    const RoundSettled& lastSettled() const { return settled_; }

    void awake() override;
    void requiredReferences(eng::RequiredRefs& r) override;
    void onDestroy() override;

    void ShowScoreBoard();
    // The round's result could not be saved (the store's commit failed and
    // rolled it back): the person's chips read "not saved", a line on the
    // board says that the coins were not kept, and no victory banner
    // follows.
    void resultNotSaved();
    bool resultSaved() const { return resultSaved_; }
    eng::Ref<eng::Text> notSavedText;  // the line on the board; hidden while saved
    void calculateChips();
    eng::Co ShowWinnerAnimation();

    // The settlement on its own: points per seat (seat s at s - 1), the
    // winner's seat and the stake; entries as calculateChips makes them,
    // in 32-bit arithmetic (the points game's settlement, rules::PointsVariant).
    static std::vector<int32_t> settle(const std::vector<int>& points, int winner, int betPoints);
    // The largest stake per point whose payout settle() can hold at a table
    // of `seats` (2 to 4): every loser paying the most, the point cap.
    static constexpr int maxStake(int seats) {
        return INT32_MAX / (rules::kPointCap * (seats > 1 ? seats - 1 : 1));
    }

    // Builds the score board into the game scene's canvas: the panel (hidden)
    // with its title, column heads and row container, the row template, the
    // next-round button (BoardManager::OnRestartClick) and the victory
    // animation, and the ScoreBoard component that holds them.
    static ScoreBoard* buildInto(eng::GameObject* canvas);
    static std::shared_ptr<eng::GameObject> makeRowTemplate();

private:
    bool resultSaved_ = true;
    RoundSettled settled_;
};

// One row of the score board.
class ScoreItem : public eng::ComponentOf<ScoreItem> {
public:
    eng::Ref<eng::Image> userPic;
    eng::Ref<eng::Text> userName;
    eng::Ref<eng::GameObject> cards;  // receives the seat's hand container
    eng::Ref<eng::Text> points;
    eng::Ref<eng::Text> chips;
    eng::Ref<eng::GameObject> outerRing;  // the winner's highlight
    eng::Ref<eng::Text> note;             // under the name: "best possible: 12", a drop
    eng::Vec3 grpSize{0.6f, 0.6f, 0.6f};

    void setScore(int playerId);
    void requiredReferences(eng::RequiredRefs& r) override;
    void showAnimation(bool state);
    // The line under the name; hidden when empty.
    void showNote(const std::string& text, eng::Color color);
    // The group point labels of a hand moved into a row: dark, bold and
    // large enough to read at the row's scale on its light background.
    void readableGroupPoints(const std::vector<eng::Text*>& labels) const;
    // The chips label shows the amount (a plain integer), green for a win,
    // red for a loss.
    void showChips(int32_t amount);
};

// A row of a hand-history display: the card each seat played in one hand.
class HistoryItem : public eng::ComponentOf<HistoryItem> {
public:
    int handCount = 0;
    eng::Ref<eng::Text> handText;
    std::vector<eng::Ref<eng::Image>> cards;  // one picture per seat position

    void Setup(const std::vector<Move>& moves);
};
