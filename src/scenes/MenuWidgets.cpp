#include "scenes/MenuWidgets.h"

#include <algorithm>
#include <string>

namespace scenes {

int PagedList::pageCount() const {
    const int n = gameObject() ? go().childCount() : 0;
    const int per = std::max(1, rowsPerPage);
    return std::max(1, (n + per - 1) / per);
}

void PagedList::layout() {
    const int per = std::max(1, rowsPerPage);
    const int pages = pageCount();
    page = std::clamp(page, 0, pages - 1);
    const float step = rowHeight + spacing;
    const float top = (per - 1) * step / 2;
    std::vector<eng::GameObject*> rows;
    for (const auto& ch : go().children()) rows.push_back(ch.get());
    for (size_t i = 0; i < rows.size(); ++i) {
        const int index = static_cast<int>(i);
        const bool shown = index / per == page;
        rows[i]->localPosition = {0, top - (index % per) * step, 0};
        if (rows[i]->activeSelf() != shown) rows[i]->setActive(shown);
    }
    if (auto* b = prev.get()) b->interactable = page > 0;
    if (auto* b = next.get()) b->interactable = page < pages - 1;
    if (auto* t = pageText.get()) t->text = std::to_string(page + 1) + "/" + std::to_string(pages);
}

void PagedList::nextPage() {
    ++page;
    layout();
}

void PagedList::prevPage() {
    --page;
    layout();
}

}  // namespace scenes
