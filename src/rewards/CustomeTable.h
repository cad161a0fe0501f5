#pragma once
// The stake per point chosen for each table size, and the table-size toggles.
//
// The stakes outlive the scene (they are the table's settings); each CustomeTable
// component re-reads them from the preference store when it is created and
// shows them in its three labels as the number followed by "* pt".
#include <cstdint>
#include <string>

#include "engine/Object.h"
#include "engine/Ui.h"
#include "table/TableSettings.h"

class CustomeTable : public eng::ComponentOf<CustomeTable> {
public:
    static constexpr int kDefaultStake = 10;
    // Table size chosen with the size toggles, and the stakes (the table's
    // settings).
    static inline TableSetting<int, &TableSettings::player> player;
    static inline TableSetting<int, &TableSettings::twoPlayerPoints> twoPlayerPoints;
    static inline TableSetting<int, &TableSettings::threePlayerPoints> threePlayerPoints;
    static inline TableSetting<int, &TableSettings::fourPlayerPoints> fourPlayerPoints;

    eng::Ref<eng::Text> twoPlayerPointText, threePlayerPointText, fourPlayerPointText;

    void awake() override;  // loads the three stakes (loadStakes)
    void start() override;  // Dealer::noOfPlayer = player; shows the stakes

    // Raise (positive step) or lower (negative step) a stake.
    void IncrTwoPlayerPoints(int value);
    void IncrThreePlayerPoints(int value);
    void IncrFourPlayerPoints(int value);

    // Step multiplier for a current stake.
    static int getMultiplier(int value);
    // The new stake after a step of value from current with the given balance.
    static int nextStake(int current, int value, int64_t coins);

    // Bound to the table-size toggles.
    void OnTogggleChange(int p);

    // "100* pt"
    static std::string stakeText(int points);

    // Re-reads the three stakes from the store. A stake never chosen gives
    // 10; so does, with a log line, a stored stake that is 0, negative, not a
    // whole number or more than the balance covers 80 times.
    static void loadStakes();

private:
    void showStakes();
};
