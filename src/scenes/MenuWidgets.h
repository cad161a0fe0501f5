#pragma once
// Small layout helpers of the main menu's panels.
#include "engine/Object.h"
#include "engine/Ui.h"

namespace scenes {

// Lays out the children of its object as a column of rows and shows one page
// of them at a time, with optional previous / next buttons and a "2/5" label.
class PagedList : public eng::ComponentOf<PagedList> {
public:
    int rowsPerPage = 5;
    float rowHeight = 96;
    float spacing = 10;
    int page = 0;
    eng::Ref<eng::Button> prev, next;
    eng::Ref<eng::Text> pageText;

    void update() override { layout(); }
    void onMessage(std::string_view message) override {
        if (message == "rowsChanged") layout();
    }
    void layout();
    int pageCount() const;
    void nextPage();
    void prevPage();
};

}  // namespace scenes
