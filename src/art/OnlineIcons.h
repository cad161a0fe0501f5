#pragma once
// Pictures of the menu's online buttons and panels, drawn once on first use:
// white symbols on a transparent ground (the buttons give the colour), 96 x 96.
#include "engine/Picture.h"

namespace art {

eng::Sprite socialLoginIcon();   // a bold "f" in a rounded square
eng::Sprite inviteIcon();        // a person with a plus
eng::Sprite bellIcon();          // the notification bell
eng::Sprite shareIcon();         // three joined dots
eng::Sprite friendPlaceholder(); // a grey head and shoulders in a circle, 128 x 128
eng::Sprite appPlaceholderIcon();// a grey rounded tile, 128 x 128
eng::Sprite spinnerIcon();       // a ring of dots fading round, 96 x 96

}  // namespace art
