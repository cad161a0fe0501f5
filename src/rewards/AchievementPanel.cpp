// The panel side of AchievementInterface: the catalogue's rows, the panel's
// open/close switch and the rebuild after every counter change.
#include "core/AchievementInterface.h"
#include "engine/Log.h"
#include "rewards/AchievemetItem.h"
#include "rewards/DailyQuest.h"

namespace {

// Takes every row out of the container at once (so the container holds only
// the new rows) and destroys them at the end of the frame.
void clearRows(eng::GameObject* container) {
    std::vector<eng::GameObject*> rows;
    for (const auto& ch : container->children()) rows.push_back(ch.get());
    for (eng::GameObject* r : rows) {
        r->setActive(false);
        r->setParent(nullptr, false);
        eng::GameObject::destroy(r);
    }
}

void rebuildPanels() {
    if (AchievementInterface::instance) AchievementInterface::instance->SetUpAchivement();
    if (DailyQuest::instance) DailyQuest::instance->SetUpQuest();
}

}  // namespace

void AchievementInterface::hookPanels() { onRecordsChanged = rebuildPanels; }

void AchievementInterface::start() {
    if (instance != this) return;
    hookPanels();
    SetUpAchivement();
}

void AchievementInterface::SetUpAchivement() { buildRows(achivement); }

void AchievementInterface::OnClose() {
    if (auto* board = AchievementBoard.get()) board->setActive(!board->activeSelf());
}

void AchievementInterface::buildRows(std::vector<AchievementSystem::Achievement>& list) {
    eng::GameObject* content = Content.get();
    if (!content || !rowPrefab) return;
    clearRows(content);
    for (auto& entry : list) {
        eng::GameObject* row = eng::GameObject::instantiate(*rowPrefab, content);
        row->name = "Row_" + entry.nameId;
        if (auto* item = row->getComponent<AchievemetItem>()) {
            item->setUpAchivement(entry);
            entry.isDone = item->achivemet.isDone;
        }
    }
    // Lets a layout on the container place the new rows before they are drawn.
    content->sendMessage("rowsChanged");
}
