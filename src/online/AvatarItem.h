#pragma once
// One entry of the avatar list: clicking it makes picture `id` the profile
// picture (0..3 a built-in avatar, 4 the custom gallery picture).
#include "engine/Object.h"

class AvatarItem : public eng::ComponentOf<AvatarItem> {
public:
    int id = 0;
    void onClick();
};
