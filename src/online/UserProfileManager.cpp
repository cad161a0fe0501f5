/*
 * Keeps the player's saved profile and the labels that show it in step. On waking it seeds a new
 * store, then loads the name into a static string; start and later changes go through
 * UpdateProfile, which repaints the panel and the main screen's strip together. The name is
 * painted from memory while the balance, the game counts and the avatar number are read from the
 * store each time. Seeding has to come before the name is loaded.
 */
#include "online/UserProfileManager.h"

#include "core/Constants.h"
#include "core/UserPrefs.h"
#include "core/Wallet.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"
#include "engine/Required.h"
#include "lang/LocalizationManager.h"
#include "online/MediaSelector.h"
#include "online/UserDP.h"

namespace {
void setLabel(const eng::Ref<eng::Text>& label, const std::string& text) {
    if (auto* t = label.get()) t->text = text;
}
}  // namespace

void UserProfileManager::seedFirstLaunch() {
    // A flag that was never written and one that is present but damaged both read as 0; hasKey
    // below tells them apart.
    if (eng::Prefs::getInt("isFirstGameLaunch") != 0) return;
    // All or nothing: a start cut short leaves the store as it was, and the
    // next start seeds it whole.
    eng::Prefs::Transaction seeding;
    // A damaged flag in a played profile must not cost the player the rest:
    // only what was never written gets its starting value.
    const bool damagedFlag = eng::Prefs::hasKey("isFirstGameLaunch");
    if (damagedFlag) eng::Log::warning("The first-launch flag is damaged; keeping the saved profile");
    // With a damaged flag, a saved balance is kept while a missing sound setting still becomes 1.
    // With no flag at all, every value is written.
    auto seed = [damagedFlag](const char* key, auto write) {
        if (!damagedFlag || !eng::Prefs::hasKey(key)) write();
    };
    // Must follow the hasKey test above, which would otherwise find the flag just written and take
    // a new profile for a damaged one.
    eng::Prefs::setInt("isFirstGameLaunch", 1);
    seed(Constants::coin, [] { Wallet::set(Constants::INIT_CHIPS, Wallet::Reason::Start); });
    seed(Constants::userName, [] { UserPrefs::UserName(_userName); });
    seed(Constants::background, [] { UserPrefs::Background(0); });
    seed(Constants::sound, [] { UserPrefs::Sound(1); });
    seed(Constants::notification, [] { UserPrefs::Notification(1); });
}

// A second manager destroys its own object and returns before it touches the store or the shared
// name.
void UserProfileManager::awake() {
    if (instance && instance != this) {
        eng::GameObject::destroy(gameObject());
        return;
    }
    instance = this;
    // Read before the seeding, so the field still holds 0 during the run that seeds the store.
    isFirstGameLaunch = eng::Prefs::getInt("isFirstGameLaunch");
    seedFirstLaunch();
    if (auto* panel = languageSelcetionPanel.get()) panel->setActive(UserPrefs::Language().empty());
    _userName = UserPrefs::UserName();
}

// A duplicate lives on until the end of the frame, so it may still get here and must not paint.
void UserProfileManager::start() {
    if (instance != this) return;
    UpdateProfile();
}

void UserProfileManager::onDestroy() {
    if (instance == this) instance = nullptr;
}

void UserProfileManager::UpdateProfile() {
    setDp(eng::Prefs::getInt("DP"));
    setLabel(nameText, _userName);
    setLabel(mainCanvas_userName_text, _userName);
    // The balance in the Indian grouping (1,40,000).
    const std::string coins = LocalizationManager::coins(UserPrefs::Coins());
    setLabel(mainCanvas_totalCoins_text, coins);
    setLabel(totalCoins, coins);
    setLabel(gamesPlayed, std::to_string(UserPrefs::GamesPlayed()));
    setLabel(gamesWon, std::to_string(UserPrefs::GamesWon()));
}

// The argument only chooses between custom and built-in picture. The built-in one is looked up by
// the stored number, so a new choice must be saved before this call, as UserDP::setDp does.
void UserProfileManager::setDp(int i) {
    if (i > 3) {
        if (MediaSelector::instance) MediaSelector::instance->SetUserProfilePic(nullptr);
        return;
    }
    eng::Sprite sprite = UserDP::avatarSprite(eng::Prefs::getInt("DP"));
    if (auto* img = myProfileImage.get()) img->sprite = sprite;
    if (auto* img = mainCanvas_myProfile_image.get()) img->sprite = sprite;
}

// The label gives way to the input field, which starts from the current name and takes the focus
// at once.
void UserProfileManager::OnClickNameEdit() {
    if (auto* t = nameText.get()) t->go().setActive(false);
    if (auto* g = nameInput.get()) {
        g->setActive(true);
        if (auto* field = g->getComponent<eng::InputField>()) {
            field->setText(_userName);
            eng::Input::setFocusedInput(field);
        }
    }
}

// The name goes to memory and the store before the closing UpdateProfile, which paints the main
// screen's label from memory.
void UserProfileManager::EditName() {
    std::string name;
    if (auto* g = nameInput.get())
        if (auto* field = g->getComponent<eng::InputField>()) name = field->text;
    _userName = name;
    setLabel(nameText, _userName);
    UserPrefs::UserName(_userName);
    if (auto* g = nameInput.get()) g->setActive(false);
    if (auto* t = nameText.get()) t->go().setActive(true);
    UpdateProfile();
}

void UserProfileManager::requiredReferences(eng::RequiredRefs& r) {
    r("userProfile", userProfile)("nameInput", nameInput)("nameText", nameText);
    r("totalCoins", totalCoins)("gamesPlayed", gamesPlayed)("gamesWon", gamesWon);
    r("myProfileImage", myProfileImage)("mainCanvas_userName_text", mainCanvas_userName_text);
    r("mainCanvas_totalCoins_text", mainCanvas_totalCoins_text)("mainCanvas_myProfile_image", mainCanvas_myProfile_image);
    r("languageSelcetionPanel", languageSelcetionPanel);
}
