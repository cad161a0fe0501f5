#pragma once
// Groups the preference writes of a scene's first frame into one
// transaction: from this component's awake (put it on the scene's first
// object, so that it wakes before the others) to its first update, after
// every component has started. On the main menu that is the first-launch
// seeding, the counters' records, the day's quests and the chest's reset: a
// start cut short saves all of them or none.
#include <memory>

#include "engine/Object.h"
#include "engine/PrefStore.h"

class SaveTogether : public eng::ComponentOf<SaveTogether> {
public:
    SaveTogether() = default;
    SaveTogether(const SaveTogether& o) : eng::ComponentOf<SaveTogether>(o) {}

    void awake() override { group_ = std::make_unique<eng::Prefs::Transaction>(); }
    void update() override { finish(); }
    void onDestroy() override { finish(); }

    bool open() const { return group_ != nullptr; }

private:
    void finish() {
        group_.reset();
        setEnabled(false);
    }
    std::unique_ptr<eng::Prefs::Transaction> group_;
};
