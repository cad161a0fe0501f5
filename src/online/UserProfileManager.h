#pragma once
// The player's local profile: the profile panel, the profile strip of the
// main screen, the name editor and the seeding of the saved state on the very
// first launch.
#include <string>

#include "engine/Object.h"
#include "engine/Ui.h"

class UserProfileManager : public eng::ComponentOf<UserProfileManager> {
public:
    static inline UserProfileManager* instance = nullptr;
    // The display name in memory; reloaded from the store by every new manager.
    static inline std::string _userName = "Guest";

    eng::Ref<eng::GameObject> userProfile;  // the profile panel
    eng::Ref<eng::GameObject> nameInput;    // holds an eng::InputField; hidden except while editing
    eng::Ref<eng::Text> nameText;
    eng::Ref<eng::Text> totalCoins, gamesPlayed, gamesWon;
    eng::Ref<eng::Image> myProfileImage;
    eng::Ref<eng::Text> mainCanvas_userName_text, mainCanvas_totalCoins_text;
    eng::Ref<eng::Image> mainCanvas_myProfile_image;
    eng::Ref<eng::GameObject> languageSelcetionPanel;  // the first-launch language chooser
    int isFirstGameLaunch = 0;

    void awake() override;  // single instance, first-launch seeding, chooser
    void requiredReferences(eng::RequiredRefs& r) override;
    void start() override;  // UpdateProfile()
    void onDestroy() override;

    void UpdateProfile();
    void setDp(int i);
    void OnClickNameEdit();
    void EditName();

    // Writes the first-launch defaults when "isFirstGameLaunch" reads 0.
    static void seedFirstLaunch();
};
