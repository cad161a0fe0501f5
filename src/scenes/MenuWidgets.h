#pragma once
// Small building blocks and layout helpers of the main menu's panels.
#include <functional>
#include <string>
#include <utility>

#include "engine/Object.h"
#include "engine/Ui.h"
#include "ui/SceneKit.h"

namespace scenes {

eng::Color modalColor();

// A label whose text follows the player's language.
eng::GameObject* text(eng::GameObject* parent, const std::string& name, const std::string& key, eng::Vec2 size,
                      eng::Vec3 pos, int fontSize, eng::Color color = kit::Palette::text(),
                      eng::TextAlign align = eng::TextAlign::Center);
// A button whose caption follows the player's language.
eng::Button* textButton(eng::GameObject* parent, const std::string& name, const std::string& key, eng::Vec2 size,
                        eng::Vec3 pos, eng::Color fill, int fontSize = 24);
// A label for numbers and names: the Latin font, never re-texted.
eng::GameObject* plain(eng::GameObject* parent, const std::string& name, const std::string& s, eng::Vec2 size,
                       eng::Vec3 pos, int fontSize, eng::Color color = kit::Palette::text(),
                       eng::TextAlign align = eng::TextAlign::Left);
// A modal panel: a dimming layer that swallows clicks and a panel on it.
// Returns the root (hidden) and the panel.
std::pair<eng::GameObject*, eng::GameObject*> modal(eng::GameObject* canvas, const std::string& name, eng::Vec2 size,
                                                    const std::string& titleKey);
// A round close button at the panel's top right.
eng::Button* closeButton(eng::GameObject* panel);
void onClick(eng::Button* b, std::function<void()> fn);

// Lays out the children of its object as a column of rows and shows one page
// of them at a time, with optional previous / next buttons and a "2/5" label.
// With more than one column a page is a grid, filled row by row, each row's
// cells centred (so a short last row sits in the middle).
class PagedList : public eng::ComponentOf<PagedList> {
public:
    int rowsPerPage = 5;
    float rowHeight = 96;
    float spacing = 10;
    int columns = 1;
    float columnWidth = 0;  // the cells' width (with columns > 1)
    // The buttons and the label are hidden while everything fits one page.
    bool hideSinglePage = false;
    int page = 0;
    eng::Ref<eng::Button> prev, next;
    eng::Ref<eng::Text> pageText;

    void update() override { layout(); }
    void onMessage(std::string_view message) override {
        if (message == "rowsChanged") layout();
    }
    void layout();
    int pageCount() const;
    int perPage() const;
    void nextPage();
    void prevPage();
    // Takes the buttons that turn its pages and the label that numbers them.
    void wirePaging(eng::Button* previous, eng::Button* following, eng::GameObject* label);
};

}  // namespace scenes
