#pragma once
// Achievement and daily-quest counters. Any part of the game advances a
// counter by its name id with AchievementInterface::Increment(id); the
// counter's record lives in the preference store under that id as a one-line
// JSON object, e.g. {"progress":"3","isClaimed":"False"}.
//
// A counter without a record is not counted: its record is first written when
// a panel row for it is set up. The panels (achievements, daily quests) hook
// in through onRecordsChanged to rebuild themselves after every change.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Achievement.h"
#include "engine/Object.h"

class AchievementInterface : public eng::ComponentOf<AchievementInterface> {
public:
    static inline AchievementInterface* instance = nullptr;

    // One stored record.
    struct Record {
        int progress = 0;
        bool isClaimed = false;
    };

    // Adds 1 to the counter named id (nothing without a record; a malformed
    // record is logged with the id and left as it is).
    static void Increment(const std::string& id);
    // Cuts the counter back by 10 (not below 0) and clears its claimed flag.
    static void Decrement(const std::string& id);

    // The record text for a count and a claimed flag, exactly as stored.
    static std::string makeRecord(int progress, bool isClaimed);
    // Parses a record text; nothing when it is malformed (logged with the id).
    static std::optional<Record> parseRecord(const std::string& text, const std::string& id);
    // Reads and writes the record under id.
    static std::string readRecord(const std::string& id);
    static void writeRecord(const std::string& id, int progress, bool isClaimed);

    // The stake achievement of a stake per point; "" for a stake that has none.
    static std::string achievementIdForStake(int stake);

    // Called after every record that Increment or Decrement wrote; the
    // achievements and daily-quest panels rebuild themselves from it.
    static inline std::function<void()> onRecordsChanged;

    void awake() override;
    void onDestroy() override;

    // ---- the achievements panel (AchievementPanel.cpp) ----
    std::vector<AchievementSystem::Achievement> achivement;  // the catalogue shown
    eng::Ref<eng::GameObject> AchievementBoard;              // the panel object
    std::shared_ptr<eng::GameObject> rowPrefab;              // one row (an AchievemetItem)
    eng::Ref<eng::GameObject> Content;                       // holds the rows

    void start() override;  // SetUpAchivement()
    // Rebuilds the rows: every old row goes, one new row per catalogue entry.
    virtual void SetUpAchivement();
    // Hides the panel when shown, shows it when hidden.
    void OnClose();

protected:
    void buildRows(std::vector<AchievementSystem::Achievement>& list);
    // Makes Increment and Decrement rebuild the live panels.
    static void hookPanels();
};
