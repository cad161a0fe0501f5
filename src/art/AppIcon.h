#pragma once
// The game's own icon: two aces fanned on a rounded square of table felt,
// drawn at any size (the desktop's icon sizes, the window's icon).
#include "engine/Picture.h"

namespace art {

// The icon, size x size pixels, transparent outside its rounded square.
eng::Picture appIcon(int size);

}  // namespace art
