#pragma once
// One entry of the theme shop's catalogue (scene data): an item of a
// category, free or with a coin price, and its preview picture.
#include <functional>

#include "engine/Picture.h"

struct Themes {
    int id = 0;          // the item's number in its category: its place in the list and among the buttons
    int themeItem = 0;   // the category (Enums::ThemeItem)
    bool isBuyable = false;  // false: free
    int price = 0;           // coins
    eng::Sprite sprite;      // the preview; drawn by drawSprite on first use when left empty
    std::function<eng::Sprite()> drawSprite;

    eng::Sprite preview() {
        if (!sprite && drawSprite) sprite = drawSprite();
        return sprite;
    }
};
