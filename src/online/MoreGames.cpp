/*
 * Fetches the list of other apps and builds its rows, driven by update. While startLoading is set,
 * update either lists the saved copy or waits for internetAvailable and calls GetRequest, whose
 * answer starts the SetupGames coroutine. isLoaded and startLoading are shared by all panels of
 * the program, whereas isRequested and isVisible belong to one panel. That split lets a later
 * panel list the saved copy without a download of its own.
 */
#include "online/MoreGames.h"

#include "engine/Engine.h"
#include "engine/Http.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/Required.h"
#include "online/AppData.h"
#include "online/StorageHandler.h"
#include "platform/Settings.h"
#include "ui/MenuHooks.h"
#include "ui/MenuText.h"

namespace {

// Gives nothing for a non-object entry, a missing member or a value that is not text, so one
// malformed entry can be skipped without an exception.
std::optional<std::string> textOf(const eng::Json& entry, const char* member) {
    if (!entry.is_object()) return std::nullopt;
    auto it = entry.find(member);
    if (it == entry.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

}  // namespace

void MoreGames::awake() { url = platform::moreGamesUrl(); }

bool MoreGames::internetAvailable() {
    if (*probing_) return false;
    // A refused connection answers at once: ask at most once a second, and
    // offline only as often as the probe's back-off allows.
    const double now = eng::Time::realtimeSinceStartup();
    // The order counts: the back-off is not consulted until the panel's own second has passed.
    if (now < nextProbeAt_ || !menuhooks::probeDue()) return false;
    nextProbeAt_ = now + kProbeInterval;
    // Read before the new probe starts, so the caller gets the answer of an earlier probe. If a
    // probe sent at 0 s answers yes at 0.2 s, a call from 1 s on can return true, and it sends
    // another probe as well.
    const bool previous = menuhooks::lastProbeAnswer();
    *probing_ = true;
    // The flag is shared with the callback instead of reached through the panel, so an answer that
    // comes after the panel is destroyed still writes to valid memory.
    auto probing = probing_;
    menuhooks::probe([probing](bool) { *probing = false; });
    return previous;
}

// The checks run in order of priority: rows hide the note, then a running download does, then
// being offline is reported. "more_games_none" has to wait for isVisible, since before SetupGames
// has started an empty box does not mean an empty list.
std::string MoreGames::emptyNoteKey() const {
    const eng::GameObject* rows = content.get();
    if (rows && rows->childCount() > 0) return {};
    const eng::GameObject* busy = spinner.get();
    if (busy && busy->activeSelf()) return {};
    if (!menuhooks::lastProbeAnswer()) return "more_games_offline";
    return isVisible ? "more_games_none" : "";
}

void MoreGames::showEmptyNote() {
    eng::GameObject* note = emptyNote.get();
    if (!note) return;
    // noteKey_ keeps its value while the note is hidden, so the same note can return without being
    // bound again.
    const std::string key = emptyNoteKey();
    // Its label follows the language by itself once bound to the key.
    if (!key.empty() && key != noteKey_)
        if (auto* t = note->getComponentInChildren<eng::Text>(true)) {
            menutext::bind(t, key);
            noteKey_ = key;
        }
    if (note->activeSelf() != !key.empty()) note->setActive(!key.empty());
}

void MoreGames::update() {
    showEmptyNote();
    if (!startLoading) return;
    if (isLoaded || isRequested) {
        // Lists the saved copy. A panel that downloaded its own list is already visible when
        // isLoaded turns true, so it does not get here and builds nothing twice.
        if (isLoaded && !isVisible) {
            startCoroutine(SetupGames());
            startLoading = false;
        }
        return;
    }
    if (!internetAvailable()) return;
    eng::Log::info("Requesting data");
    // Set before the request goes out, so that the next update does not send a second one.
    isRequested = true;
    if (auto* s = spinner.get()) s->setActive(true);
    GetRequest(url);
}

void MoreGames::close() {
    // Makes the pop-up invisible and lets clicks pass through it without deactivating its object.
    if (auto* g = panelGroup.get()) {
        g->alpha = 0;
        g->interactable = false;
        g->blocksRaycasts = false;
    }
}

void MoreGames::Exit() { eng::Engine::quit(); }

void MoreGames::GetRequest(const std::string& uri) {
    eng::Ref<MoreGames> self(this);
    eng::Http::get(uri, [self](const eng::HttpResponse& r) {
        auto* panel = self.get();
        if (!panel) return;
        if (auto* s = panel->spinner.get()) s->setActive(false);
        if (!r.ok) {
            panel->isRequested = false;  // the next step tries again
            eng::Log::error("Error: " + r.error);
            return;
        }
        auto doc = eng::parseJsonObject(r.body, "the more-games list");
        if (!doc) return;  // no retry in this run
        panel->appData = std::move(*doc);
        if (panel->isVisible) {
            // Listed from the saved copy meanwhile: keep those rows, save this one.
            auto sheet = panel->appData.find("Sheet1");
            if (sheet != panel->appData.end() && sheet->is_array()) {
                StorageUtilities::StorageHandler::SaveData(*sheet, "App_Data");
                isLoaded = true;
            }
            return;
        }
        panel->startCoroutine(panel->SetupGames());
    });
}

eng::Co MoreGames::SetupGames() {
    if (isVisible) co_return;  // built once per panel
    eng::Log::info("Setting Up More Games");
    // Set before the first pause, so a second start of this coroutine ends at the check above even
    // while the rows are still being added.
    isVisible = true;
    eng::Json entries = eng::Json::array();
    // A list downloaded by this panel is the freshest; else the saved one.
    const bool fromFile = isLoaded && !appData.is_object();
    if (fromFile) {
        // If the saved copy cannot be loaded, entries stays an empty array and the panel is built
        // without rows.
        if (auto saved = StorageUtilities::StorageHandler::LoadData("App_Data")) entries = std::move(*saved);
    } else {
        auto sheet = appData.is_object() ? appData.find("Sheet1") : appData.end();
        if (!appData.is_object() || sheet == appData.end() || !sheet->is_array()) {
            eng::Log::error("The more-games list has no array \"Sheet1\"");
            co_return;
        }
        entries = *sheet;
        StorageUtilities::StorageHandler::SaveData(entries, "App_Data");
    }
    const std::string own = platform::packageId();
    int rows = 0;
    for (const auto& entry : entries) {
        auto name = textOf(entry, appName), package = textOf(entry, packageName), image = textOf(entry, imageUrl);
        if (!name || !package || !image) {
            eng::Log::warning("Skipped a more-games entry without the text members App_Name, Package_Name and Image");
            continue;
        }
        if (*package == own) continue;
        // Fetched again for each entry, because the container may have been destroyed during the
        // pause below.
        eng::GameObject* parent = content.get();
        if (!parent || !appPrefab) co_return;
        eng::GameObject* row = eng::GameObject::instantiate(*appPrefab, parent);
        row->setActive(true);
        // rows counts placed rows only, so the index passed on has no gaps for skipped entries or
        // the app's own package.
        if (auto* app = row->getComponent<AppData>()) app->SetupApp(rows, *name, *package, *image);
        ++rows;
        // A downloaded list of 12 rows pauses after rows 5 and 10, and the message after the loop
        // places the last two. A saved list is built without pausing.
        if (!fromFile && rows % kRowsPerFrame == 0) {
            parent->sendMessage("rowsChanged");  // placed before they are drawn
            co_await eng::NextFrame();
        }
    }
    if (auto* parent = content.get()) parent->sendMessage("rowsChanged");
    if (!fromFile) isLoaded = true;
}

// emptyNote is left out on purpose: it is optional, and showEmptyNote returns when it is not set.
void MoreGames::requiredReferences(eng::RequiredRefs& r) {
    r("content", content)("appPrefab", appPrefab)("spinner", spinner)("panelGroup", panelGroup);
}
