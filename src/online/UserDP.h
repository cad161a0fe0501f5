#pragma once
// The avatar pictures (four for the player, then the bots' pool) and the
// avatar list of the profile panel.
#include <memory>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Picture.h"
#include "engine/Ui.h"

class UserDP : public eng::ComponentOf<UserDP> {
public:
    static inline UserDP* instance = nullptr;

    std::vector<eng::Sprite> avatars;                      // art::avatars() unless the scene sets them
    std::shared_ptr<eng::GameObject> avatarPrefab;         // Image + AvatarItem
    std::shared_ptr<eng::GameObject> addNewAvatarPrefab;   // Image, a picture child, Button, AvatarItem
    eng::Ref<eng::GameObject> content;                     // the list's container
    int avtarToDisplay = 4;
    eng::Color selectedItemColor{0.2f, 1.f, 0.2f, 1.f};

    void awake() override;  // builds the list when the active scene is "MainMenu"
    void requiredReferences(eng::RequiredRefs& r) override;
    void onDestroy() override;

    void SetupAvatars();
    eng::Sprite getSprite(int i) const;  // entry i of avatars (entry 0 for an index out of range)
    void setDp(int i);
    void UpdateUi();

    // The picture of a list entry: its "Picture" child, else its own image.
    static eng::Image* avatarPicture(eng::GameObject* entry);

    // The picture for avatar i from the live UserDP, or from the art when there is none.
    static eng::Sprite avatarSprite(int i);

    // The two entry templates used by the menu (an avatar picture; the
    // custom-picture / add-picture entry with a "+" picture below it).
    static std::shared_ptr<eng::GameObject> makeAvatarTemplate();
    static std::shared_ptr<eng::GameObject> makeAddNewTemplate();
};
