#pragma once
// Player and bot avatars, drawn once on first use (128 x 128, round).
#include <vector>

#include "engine/Picture.h"

namespace art {

constexpr int kAvatarSize = 128;
constexpr int kPlayerAvatarCount = 4;

// Entries 0..3 are the player's built-in avatars, entries from 4 on the
// pictures bot seats draw from.
std::vector<eng::Sprite> avatars();

}  // namespace art
