#pragma once
// The stake per point chosen for each table size, and the table-size toggles.
//
// The menu's choice outlives the scene (one record of the world, for the
// run); each CustomeTable component re-reads the stakes from the preference
// store when it is created and shows them in its three labels as the number
// followed by "* pt". A table is loaded with the choice as a
// rules::TableConfig (table()); nothing of it is left for the table to read.
#include <cstdint>
#include <string>

#include "engine/Object.h"
#include "engine/Ui.h"
#include "engine/World.h"
#include "rules/TableConfig.h"

// The menu's table choice: the size chosen with the size toggles and the
// stake of each size.
struct TableChoice {
    int player = 2;
    int twoPlayerPoints = 10, threePlayerPoints = 10, fourPlayerPoints = 10;
};

class CustomeTable : public eng::ComponentOf<CustomeTable> {
public:
    static constexpr int kDefaultStake = 10;
    template <class T, T TableChoice::*Field>
    using Choice = eng::RecordField<TableChoice, T, Field>;
    static inline Choice<int, &TableChoice::player> player;
    static inline Choice<int, &TableChoice::twoPlayerPoints> twoPlayerPoints;
    static inline Choice<int, &TableChoice::threePlayerPoints> threePlayerPoints;
    static inline Choice<int, &TableChoice::fourPlayerPoints> fourPlayerPoints;

    // The table of `seats` (2, 3 or 4) at the stake chosen for that size.
    static rules::TableConfig table(int seats);

    eng::Ref<eng::Text> twoPlayerPointText, threePlayerPointText, fourPlayerPointText;

    void awake() override;  // loads the three stakes (loadStakes)
    void start() override;  // shows the stakes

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
    // whole number or more than the balance covers (TableConfig::minBalance).
    static void loadStakes();

private:
    void showStakes();
};
