/*
 * Runs a friend-reward row from its template to its payout. makeRowTemplate builds the widgets and
 * stores references to the picture and the name in the component; start then sends two independent
 * graph requests, whose answers fill those widgets later. OnCollect, reached from the button or
 * through onMessage, pays the row out. The fbid must be set before start runs, since it is the
 * request path there and the preference key of the reward in OnCollect.
 */
#include "online/FriendsData.h"

#include <algorithm>

#include "core/Constants.h"
#include "core/UserPrefs.h"
#include "core/Wallet.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"
#include "engine/UserText.h"
#include "lang/LocalizedText.h"
#include "online/FacebookManager.h"
#include "online/UserProfileManager.h"
#include "platform/Overlay.h"
#include "platform/SocialSdk.h"
#include "ui/MenuHooks.h"
#include "ui/MenuText.h"
#include "ui/SceneKit.h"

namespace {

constexpr int kPictureSize = 128;

// The square from (0, 0) to (128, 128) of a picture (smaller pictures whole).
eng::Sprite squareOf(const eng::Sprite& src) {
    // Width and height are limited separately, so a 200x150 picture becomes 128x128 while a
    // 100x200 one becomes 100x128. src is dereferenced at once, so the caller checks for a missing
    // picture first.
    const int w = std::min(src->width(), kPictureSize), h = std::min(src->height(), kPictureSize);
    // With nothing to cut, the same picture object is handed back, not a copy.
    if (w == src->width() && h == src->height()) return src;
    auto out = std::make_shared<eng::Picture>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out->at(x, y) = src->at(x, y);
    out->name = src->name;
    return out;
}

}  // namespace

void FriendsData::start() {
    if (!FacebookManager::isFriendId(fbid)) {
        eng::Log::warning("A reward row without a usable friend id");
        return;
    }
    // An answer can come after the row is destroyed, so the callbacks hold a Ref and ask it for
    // the row again instead of keeping a plain pointer.
    eng::Ref<FriendsData> self(this);
    platform::socialSdk().api(fbid, [self](const platform::SocialResult& r) {
        auto* row = self.get();
        if (!row) return;
        if (!r.error.empty()) {
            eng::Log::error(r.error);
            return;
        }
        // The type is checked as well, because get<std::string>() throws on a JSON value that is
        // not a string.
        if (!r.resultDictionary || !r.resultDictionary->contains("name") ||
            !(*r.resultDictionary)["name"].is_string()) {
            eng::Log::error("The friend's answer has no name");
            return;
        }
        if (auto* t = row->userName.get()) {
            t->richText = false;
            t->text = eng::cleanLabelText((*r.resultDictionary)["name"].get<std::string>());
            // The font is chosen from the cleaned text, so the text has to be set first.
            t->font = platform::ui::fontFor(t->text);
        }
    });
    platform::socialSdk().api(fbid + "/picture?type=square&height=128&width=128",
                              [self](const platform::SocialResult& r) {
                                  auto* row = self.get();
                                  if (!row || !r.error.empty() || !r.texture) return;
                                  if (auto* img = row->dp.get()) img->sprite = squareOf(r.texture);
                              });
}

void FriendsData::OnCollect() {
    if (collected) return;
    // Set before paying, so that a second call stops at the check above, even one made while the
    // steps below are still running.
    collected = true;
    eng::Prefs::setInt(fbid, 2);
    Wallet::add(Constants::InviteReward, Wallet::Reason::Invite);
    gameObject()->setActive(false);
    if (UserProfileManager::instance) UserProfileManager::instance->UpdateProfile();
    menuhooks::showCoinExplosion();
}

void FriendsData::onMessage(std::string_view message) {
    if (message == "OnCollect") OnCollect();
}

std::shared_ptr<eng::GameObject> FriendsData::makeRowTemplate(eng::Sprite placeholder) {
    auto row = eng::GameObject::createTemplate("FriendRow");
    row->size = {760, 84};
    auto* bg = row->addComponent<eng::Image>();
    bg->sprite = nullptr;
    bg->color = eng::Color::rgba8(44, 62, 90, 255);
    auto* data = row->addComponent<FriendsData>();

    eng::GameObject* frame = kit::picture(row.get(), "Picture", placeholder, {68, 68}, {-330, 0, 0},
                                          eng::Color::white(), false);
    data->dp = frame->getComponent<eng::Image>();
    eng::GameObject* name =
        kit::label(row.get(), "Name", "...", {360, 44}, {-90, 0, 0}, 26, kit::Palette::text(), eng::TextAlign::Left);
    data->userName = name->getComponent<eng::Text>();
    data->userName->richText = false;
    // The label is built from the same constant that OnCollect pays, so the amount shown and the
    // amount paid stay equal.
    kit::label(row.get(), "Reward", "+" + std::to_string(Constants::InviteReward), {140, 40}, {150, 0, 0}, 24,
               kit::Palette::gold());
    eng::Button* collect =
        kit::button(row.get(), "Collect", menutext::get("online_collect"), {150, 60}, {290, 0, 0}, kit::Palette::green(), 22);
    LocalizedText::attach(&collect->go(), "online_collect");
    collect->onClick.addListener(data, &FriendsData::OnCollect);
    return row;
}
