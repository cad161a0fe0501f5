/*
 * Fills the profile panel's row of avatar pictures and keeps its highlight in step with the stored
 * "DP" number. SetupAvatars builds the row from two templates and ends in UpdateUi, which tints
 * the entry whose position equals that number, so the order in which entries are added is part of
 * the contract. A new choice goes through setDp, which stores the number, has UserProfileManager
 * repaint the profile and then moves the highlight. The static sprite lookup also serves callers
 * when no UserDP is alive.
 */
#include "online/UserDP.h"

#include "art/Avatars.h"
#include "art/TableArt.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"
#include "engine/Scene.h"
#include "engine/Required.h"
#include "online/AvatarItem.h"
#include "online/MediaSelector.h"
#include "online/UserProfileManager.h"
#include "ui/SceneKit.h"

using eng::GameObject;

namespace {

// Removes every entry under a container at once: the entries leave the list
// now (so position counts stay right) and are destroyed at the end of the frame.
void clearEntries(eng::GameObject* container) {
    // The children are copied to a plain list first, because detaching an entry changes the very
    // list the loop would be walking.
    if (!container) return;
    std::vector<eng::GameObject*> kids;
    for (const auto& ch : container->children()) kids.push_back(ch.get());
    for (eng::GameObject* k : kids) {
        k->setActive(false);
        k->setParent(nullptr, false);
        eng::GameObject::destroy(k);
    }
}

}  // namespace

// A "Picture" child without an image falls through to the entry's own image. For the ring entries
// the child has to win, since their own image is the ring that UpdateUi tints.
eng::Image* UserDP::avatarPicture(eng::GameObject* entry) {
    if (!entry) return nullptr;
    if (auto* below = entry->findChild("Picture"))
        if (auto* img = below->getComponent<eng::Image>()) return img;
    return entry->getComponent<eng::Image>();
}

// The sprites are loaded before the list is built, because SetupAvatars reads them through
// getSprite.
void UserDP::awake() {
    instance = this;
    if (avatars.empty()) avatars = art::avatars();
    if (eng::SceneManager::activeSceneName() == "MainMenu") SetupAvatars();
}

// The pointer is cleared only while it still names this object, so a newer UserDP that has already
// taken over stays registered.
void UserDP::onDestroy() {
    if (instance == this) instance = nullptr;
}

// The size is cast to int so that a negative index compares correctly: -1 gives entry 0, not a
// huge unsigned position.
eng::Sprite UserDP::getSprite(int i) const {
    if (avatars.empty()) return nullptr;
    if (i < 0 || i >= static_cast<int>(avatars.size())) return avatars.front();
    return avatars[static_cast<size_t>(i)];
}

eng::Sprite UserDP::avatarSprite(int i) {
    if (instance) return instance->getSprite(i);
    auto all = art::avatars();
    if (all.empty()) return nullptr;
    return i >= 0 && i < static_cast<int>(all.size()) ? all[static_cast<size_t>(i)] : all.front();
}

// With four avatars and a stored DP of 2 the row is avatars 0 to 3 and the add button at position
// 4. With DP 4 the custom picture takes position 4 and the add button moves to 5.
void UserDP::SetupAvatars() {
    eng::GameObject* list = content.get();
    if (!list || !avatarPrefab || !addNewAvatarPrefab) return;
    clearEntries(list);
    for (int i = 0; i < avtarToDisplay; ++i) {
        eng::GameObject* entry = eng::GameObject::instantiate(*avatarPrefab, list);
        entry->name = "Avatar" + std::to_string(i);
        if (auto* img = avatarPicture(entry)) img->sprite = getSprite(i);
        if (auto* item = entry->getComponent<AvatarItem>()) item->id = i;
        if (auto* b = entry->getComponent<eng::Button>()) {
            // Cleared first, so the entry ends with one listener, bound to its own AvatarItem and
            // therefore to its own id.
            b->onClick.removeAllListeners();
            if (auto* item = entry->getComponent<AvatarItem>()) b->onClick.addListener(item, &AvatarItem::onClick);
        }
    }
    // Checked only while the row is built: setDp does not rebuild it, so a first custom picture
    // needs another SetupAvatars to be listed.
    if (eng::Prefs::getInt("DP") > 3) {
        eng::GameObject* custom = eng::GameObject::instantiate(*addNewAvatarPrefab, list);
        custom->name = "CustomAvatar";
        if (eng::Image* picture = avatarPicture(custom)) {
            // The template tints this picture blue; white lets the photo show in its own colours.
            picture->color = eng::Color::white();
            if (MediaSelector::instance) MediaSelector::instance->SetUserProfilePic(picture);
        }
        if (auto* plus = custom->findChild("Plus")) plus->setActive(false);
        if (auto* item = custom->getComponent<AvatarItem>()) item->id = 4;
        if (auto* b = custom->getComponent<eng::Button>()) {
            b->onClick.removeAllListeners();
            if (auto* item = custom->getComponent<AvatarItem>()) b->onClick.addListener(item, &AvatarItem::onClick);
        }
    }
    eng::GameObject* add = eng::GameObject::instantiate(*addNewAvatarPrefab, list);
    add->name = "AddAvatar";
    if (auto* b = add->getComponent<eng::Button>()) {
        b->onClick.removeAllListeners();
        b->onClick.addListener([] {
            if (MediaSelector::instance) MediaSelector::instance->OnClickLoadImage();
        });
    }
    if (auto* layout = list->getComponent<eng::HorizontalLayout>()) layout->rebuild();
    UpdateUi();
}

// The number is stored first because both UpdateProfile and UpdateUi read it back from the store.
void UserDP::setDp(int i) {
    eng::Log::info("Setting DP:" + std::to_string(i));
    eng::Prefs::setInt("DP", i);
    if (UserProfileManager::instance) UserProfileManager::instance->UpdateProfile();
    UpdateUi();
}

void UserDP::UpdateUi() {
    eng::GameObject* list = content.get();
    if (!list) return;
    for (const auto& entry : list->children())
        if (auto* img = entry->getComponent<eng::Image>()) img->color = eng::Color::white();
    // In a row of four avatars and the add button, DP 2 tints the third entry, DP 4 stops at the
    // add button below, and DP 5 returns here.
    const int dp = eng::Prefs::getInt("DP");
    if (dp < 0 || dp >= list->childCount()) return;
    // Position 4 is the custom picture only when that entry is listed; the
    // add-picture button is never shown as selected.
    eng::GameObject* entry = list->child(dp);
    if (entry->name == "AddAvatar") return;
    if (auto* img = entry->getComponent<eng::Image>()) img->color = selectedItemColor;
}

// The 84-pixel picture centred in the 96-pixel ring leaves 6 pixels of ring visible on each side.
// The picture has no sprite until SetupAvatars sets one.
std::shared_ptr<eng::GameObject> UserDP::makeAvatarTemplate() {
    // The entry's own picture is a ring (the one tinted when selected); the
    // avatar sits inside it.
    auto t = eng::GameObject::createTemplate("Avatar");
    t->size = {96, 96};
    auto* ring = t->addComponent<eng::Image>();
    ring->sprite = art::circle(96, {255, 255, 255, 255});
    kit::picture(t.get(), "Picture", nullptr, {84, 84}, {}, eng::Color::white(), false);
    auto* item = t->addComponent<AvatarItem>();
    auto* b = t->addComponent<eng::Button>();
    b->onClick.addListener(item, &AvatarItem::onClick);
    return t;
}

// One template plays two parts. The button gets no listener here, because SetupAvatars wires it as
// a selectable picture or as the add button.
std::shared_ptr<eng::GameObject> UserDP::makeAddNewTemplate() {
    auto t = eng::GameObject::createTemplate("AddAvatar");
    t->size = {96, 96};
    auto* frame = t->addComponent<eng::Image>();
    frame->sprite = art::circle(96, {255, 255, 255, 255});
    frame->color = eng::Color::white();
    t->addComponent<AvatarItem>()->id = 4;
    t->addComponent<eng::Button>();
    // The picture below: the custom photo, or empty on the add button, which
    // shows a plus sign instead.
    kit::picture(t.get(), "Picture", art::circle(84, {255, 255, 255, 255}), {84, 84}, {},
                 eng::Color::rgba8(60, 90, 130), false);
    GameObject* plus = kit::label(t.get(), "Plus", "+", {84, 84}, {0, 4, 0}, 64, kit::Palette::text());
    plus->getComponent<eng::Text>()->font = eng::FontFace::LatinBold;
    return t;
}

void UserDP::requiredReferences(eng::RequiredRefs& r) {
    r("avatarPrefab", avatarPrefab)("addNewAvatarPrefab", addNewAvatarPrefab)("content", content);
}
