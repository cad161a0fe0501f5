#pragma once
// Backgrounds, table felts, icons and small UI pictures. Each picture is drawn
// on its own first use and shared afterwards.
#include <vector>

#include "engine/Picture.h"

namespace art {

constexpr int kBackgroundWidth = 1280;
constexpr int kBackgroundHeight = 720;
constexpr int kTableWidth = 1100;
constexpr int kTableHeight = 560;

std::vector<eng::Sprite> backgrounds();  // 1280 x 720 each
std::vector<eng::Sprite> tables();       // 1100 x 560 each, transparent outside the table

// One entry of those lists, drawing only that picture; null out of range.
int backgroundCount();
int tableCount();
eng::Sprite background(int index);
eng::Sprite table(int index);

eng::Sprite speakerIcon(bool on);        // sound button: waves when on, a cross when off
eng::Sprite roundedPanel(int w, int h, eng::Rgba fill, eng::Rgba border, int radius);
eng::Sprite whitePixel();                // 1 x 1 white, for plain tinted rectangles
eng::Sprite circle(int diameter, eng::Rgba color);
eng::Sprite coinIcon();
eng::Sprite checkMark();
eng::Sprite crossMark();                 // not met: a light disc with a dark cross (tinted by its holder)
eng::Sprite declareBadge();              // the declare badge's ribbon, 300 x 100 (its text is a label)
eng::Sprite turnRing();                  // glowing ring around the seat whose turn it is
eng::Sprite chestIcon();
eng::Sprite wheelIcon();
eng::Sprite trophyIcon();
eng::Sprite gearIcon();
eng::Sprite hintFrame();                 // a glowing gold frame around a pile, 124 x 160, hollow
eng::Sprite throwBadge();                // a red disc with a white arrow pointing down: the card to throw

}  // namespace art
