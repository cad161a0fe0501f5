#pragma once
// The cross-promotion ("more games") panel of the main menu's exit pop-up:
// the maker's other apps, from a JSON document on the web ({"Sheet1":
// [{"App_Name", "Package_Name", "Image"}, ...]}), saved as "App_Data"
// through StorageHandler and listed as rows (AppData) with cached icons.
//
// Every run downloads the list once, as soon as the connectivity probe says
// the internet is there; a panel built later in the run (the menu loaded
// again, or the exit asking for it) lists the saved copy. The app's own
// package never gets a row.
//
// The rows are built once per panel: a download that completes after the
// panel has listed the saved copy (the exit asked for it meanwhile) only
// saves the fresh list for the next panel.
//
// The probe is asked again until it answers yes, but never while the
// previous probe is still on its way, at most once a second, and offline
// only when the probe's back-off has run out (AdManager::probeDue).
#include <memory>
#include <string>

#include "engine/Coroutine.h"
#include "engine/Json.h"
#include "engine/Object.h"
#include "engine/Ui.h"

class MoreGames : public eng::ComponentOf<MoreGames> {
public:
    // A list is available locally (saved in "App_Data"); one per program.
    static inline bool isLoaded = false;
    // The panel should (re)build its list; one per program.
    static inline bool startLoading = true;

    static constexpr const char* appName = "App_Name";
    static constexpr const char* packageName = "Package_Name";
    static constexpr const char* imageUrl = "Image";
    // Rows added before the list pauses for a frame, on the first build.
    static constexpr int kRowsPerFrame = 5;
    // Seconds of real time between two connectivity probes of the panel.
    static constexpr double kProbeInterval = 1.0;

    eng::Ref<eng::GameObject> content;               // holds the rows
    std::shared_ptr<eng::GameObject> appPrefab;      // a template with an AppData
    eng::Ref<eng::GameObject> spinner;               // shown while the list downloads
    eng::Ref<eng::CanvasGroup> panelGroup;           // the pop-up, for close()
    // Shown while the box has no rows and none are on their way: offline, or
    // a list with no other app (optional; its label is re-texted).
    eng::Ref<eng::GameObject> emptyNote;
    std::string url;                                 // the list's address (a setting)
    eng::Json appData;                               // the downloaded document
    bool isRequested = false;
    bool isVisible = false;

    void awake() override;
    void requiredReferences(eng::RequiredRefs& r) override;
    void update() override;

    void close();
    void Exit();
    void GetRequest(const std::string& uri);
    eng::Co SetupGames();

    // The note's text key for the state now ("" while rows are shown or on their way).
    std::string emptyNoteKey() const;

private:
    void showEmptyNote();
    // The probe's last answer, and a new probe unless one is on its way.
    bool internetAvailable();
    std::shared_ptr<bool> probing_ = std::make_shared<bool>(false);
    std::string noteKey_;  // the key the note's label is bound to
    double nextProbeAt_ = 0;
};
