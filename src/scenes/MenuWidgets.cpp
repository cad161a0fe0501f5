/*
 * Creates the menu's labels, buttons and modal panels on top of the kit functions, and lays out
 * paged lists. Texts given by key are looked up at once and also get a LocalizedText, which is
 * what ties them to the language. PagedList keeps only a page number: turning a page changes it
 * and calls layout, which brings it back into range, places the rows and updates the buttons and
 * label. Since update calls layout too, added or removed rows need no separate notice.
 */
#include "scenes/MenuWidgets.h"

#include <algorithm>
#include <string>

#include "lang/LocalizedText.h"
#include "ui/MenuText.h"

namespace scenes {

using eng::Color;
using eng::GameObject;
using eng::Vec2;
using eng::Vec3;
using kit::Palette;

Color modalColor() { return Color::rgba8(26, 38, 58, 255); }

GameObject* text(GameObject* parent, const std::string& name, const std::string& key, Vec2 size, Vec3 pos,
                 int fontSize, Color color, eng::TextAlign align) {
    GameObject* g = kit::label(parent, name, menutext::get(key), size, pos, fontSize, color, align);
    LocalizedText::attach(g, key);
    return g;
}

eng::Button* textButton(GameObject* parent, const std::string& name, const std::string& key, Vec2 size, Vec3 pos,
                        Color fill, int fontSize) {
    eng::Button* b = kit::button(parent, name, menutext::get(key), size, pos, fill, fontSize);
    LocalizedText::attach(&b->go(), key);
    return b;
}

GameObject* plain(GameObject* parent, const std::string& name, const std::string& s, Vec2 size, Vec3 pos,
                  int fontSize, Color color, eng::TextAlign align) {
    return kit::label(parent, name, s, size, pos, fontSize, color, align);
}

std::pair<GameObject*, GameObject*> modal(GameObject* canvas, const std::string& name, Vec2 size,
                                          const std::string& titleKey) {
    GameObject* root = kit::node(canvas, name, {eng::kDesignWidth, eng::kDesignHeight});
    // The dimming layer is made before the panel so that it lies under the panel and over the rest
    // of the menu.
    kit::blocker(root, "Dim");
    GameObject* panel = kit::panel(root, "Panel", size, {}, modalColor(), Color::rgba8(255, 255, 255, 80), 22);
    // An empty key leaves the title out. The title ends 80 short of the panel's edge, clear of the
    // close button, which reaches 68 in from it.
    if (!titleKey.empty())
        text(panel, "Title", titleKey, {size.x - 160, 56}, {0, size.y / 2 - 42, 0}, 34, Palette::gold());
    root->setActive(false);
    return {root, panel};
}

eng::Button* closeButton(GameObject* panel) {
    return kit::button(panel, "Close", "X", {56, 56}, {panel->size.x / 2 - 40, panel->size.y / 2 - 40, 0},
                       Palette::red(), 26);
}

void onClick(eng::Button* b, std::function<void()> fn) { b->onClick.addListener(std::move(fn)); }

// The lower limit of 1 for both factors keeps the divisions by this value valid whatever the
// fields hold.
int PagedList::perPage() const { return std::max(1, rowsPerPage) * std::max(1, columns); }

// Rounds up: 11 rows at 5 a page give (11 + 4) / 5 = 3. An empty list still has one page, so the
// label reads "1/1" and the clamp in layout has a valid range.
int PagedList::pageCount() const {
    const int n = gameObject() ? go().childCount() : 0;
    const int per = perPage();
    return std::max(1, (n + per - 1) / per);
}

void PagedList::layout() {
    const int per = perPage();
    const int cols = std::max(1, columns);
    const int pages = pageCount();
    // When rows have been removed, a page that no longer exists falls back to the last one.
    page = std::clamp(page, 0, pages - 1);
    const float step = rowHeight + spacing;
    const float colStep = columnWidth + spacing;
    // Centres the rows on the object: 5 rows with a step of 106 start at 4 * 106 / 2 = 212 and end
    // at -212.
    const float top = (std::max(1, rowsPerPage) - 1) * step / 2;
    std::vector<eng::GameObject*> rows;
    // Inactive children are taken as well, because the rows of the other pages are inactive.
    for (const auto& ch : go().children()) rows.push_back(ch.get());
    const int n = static_cast<int>(rows.size());
    for (int index = 0; index < n; ++index) {
        const bool shown = index / per == page;
        const int at = index % per, r = at / cols, c = at % cols;
        // The cells of this row of the page: a full row, or what is left.
        const int rowStart = index - c;
        // With 6 cells in 4 columns, index 4 starts a row of min(4, 6 - 4) = 2, so at a column
        // step of 140 its cells lie at -70 and 70.
        const int inRow = std::min(cols, n - rowStart);
        const float x = cols > 1 ? (c - (inRow - 1) / 2.f) * colStep : 0.f;
        rows[static_cast<size_t>(index)]->localPosition = {x, top - r * step, 0};
        // Layout runs at every update, so setActive is called only on a real change.
        if (rows[static_cast<size_t>(index)]->activeSelf() != shown) rows[static_cast<size_t>(index)]->setActive(shown);
    }
    const bool paging = !hideSinglePage || pages > 1;
    if (auto* b = prev.get()) {
        b->interactable = page > 0;
        if (b->go().activeSelf() != paging) b->go().setActive(paging);
    }
    if (auto* b = next.get()) {
        b->interactable = page < pages - 1;
        if (b->go().activeSelf() != paging) b->go().setActive(paging);
    }
    if (auto* t = pageText.get()) {
        t->text = std::to_string(page + 1) + "/" + std::to_string(pages);
        if (t->go().activeSelf() != paging) t->go().setActive(paging);
    }
}

void PagedList::nextPage() {
    // May step past the last page; layout clamps it before use, as it does for prevPage below 0.
    ++page;
    layout();
}

void PagedList::prevPage() {
    --page;
    layout();
}

// None of the arguments may be null. The widgets must not be children of the list's own object, or
// they would be laid out as rows.
void PagedList::wirePaging(eng::Button* previous, eng::Button* following, eng::GameObject* label) {
    prev = previous;
    next = following;
    pageText = label->getComponent<eng::Text>();
    eng::Ref<PagedList> self(this);
    onClick(previous, [self] {
        if (auto* l = self.get()) l->prevPage();
    });
    onClick(following, [self] {
        if (auto* l = self.get()) l->nextPage();
    });
}

}  // namespace scenes
