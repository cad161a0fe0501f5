/*
 * Shows the rules of the game as pages in the player's language. buildInto creates one set of
 * pages for each installed language and leaves the whole guide hidden. Each time the guide is
 * activated, onEnable shows the set of the saved language and opens its first page, and the
 * buttons then move through it by way of ShowPage. The sets in texts stand in the order of
 * Languages::all(), and the current set is not stored but found by its active flag.
 */
#include "shell/HowToPlay.h"

#include <algorithm>

#include "core/UserPrefs.h"
#include "lang/Languages.h"
#include "lang/LocalizationManager.h"
#include "lang/LocalizedText.h"
#include "ui/SceneKit.h"

std::vector<HowToPlay::Page> HowToPlay::pages(int language) {
    const auto& all = Languages::all();
    // An index out of range falls back to the first language. The empty list is caught next,
    // before anything is indexed.
    if (language < 0 || language >= static_cast<int>(all.size())) language = 0;
    std::vector<Page> out;
    if (all.empty()) return out;
    const std::string& name = all[static_cast<size_t>(language)].name;
    // The pages are numbered from 1 in the catalogs, as many as the English one has.
    const Language* en = Languages::english();
    // Stops at the first number without an English title, so a gap hides the pages after it: with
    // 1, 2 and 4 present, only two are returned. Without English there are none.
    for (int n = 1; en; ++n) {
        const std::string key = "howto_" + std::to_string(n);
        if (!en->catalog.find(key + "_title")) break;
        const std::string* title = Languages::text(name, key + "_title");
        const std::string* body = Languages::text(name, key + "_body");
        // A missing text becomes an empty string, so the page is kept and the numbering stays
        // equal in all languages.
        out.push_back({title ? *title : std::string(), body ? *body : std::string()});
    }
    return out;
}

int HowToPlay::languageSet() {
    // A negative index, as for a language not found, becomes 0.
    return std::max(0, LocalizationManager::languageIndex(UserPrefs::Language()));
}

void HowToPlay::onEnable() {
    // All sets are hidden first because activeSet returns the first active one. ShowPage comes
    // last since it works on that set; if the index has no set, it does nothing.
    for (auto& t : texts)
        if (auto* g = t.get()) g->setActive(false);
    const size_t i = static_cast<size_t>(languageSet());
    if (i < texts.size())
        if (auto* g = texts[i].get()) g->setActive(true);
    ShowPage(0);
}

eng::GameObject* HowToPlay::activeSet() const {
    for (auto& t : texts)
        if (auto* g = t.get(); g && g->activeSelf()) return g;
    return nullptr;
}

int HowToPlay::pageCount() const {
    auto* set = activeSet();
    return set ? set->childCount() : 0;
}

void HowToPlay::ShowPage(int index) {
    eng::GameObject* set = activeSet();
    // Also keeps clamp from getting an upper bound of -1, below its lower bound.
    if (!set || set->childCount() == 0) return;
    // With six pages, index 6 becomes 5: the label reads "6 / 6" and the next button is disabled.
    // NextPage and PrevPage rely on this at both ends.
    page = std::clamp(index, 0, set->childCount() - 1);
    for (int i = 0; i < set->childCount(); ++i) set->child(i)->setActive(i == page);
    if (auto* t = pageLabel.get()) t->text = std::to_string(page + 1) + " / " + std::to_string(set->childCount());
    if (auto* b = prevButton.get()) b->interactable = page > 0;
    if (auto* b = nextButton.get()) b->interactable = page + 1 < set->childCount();
}

void HowToPlay::NextPage() { ShowPage(page + 1); }
void HowToPlay::PrevPage() { ShowPage(page - 1); }
void HowToPlay::Close() { go().setActive(false); }

HowToPlay* HowToPlay::buildInto(eng::GameObject* canvas) {
    using kit::Palette;
    eng::LifecycleBatch batch;
    eng::GameObject* root = kit::node(canvas, "HowToPlay", {eng::kDesignWidth, eng::kDesignHeight});
    kit::blocker(root, "Dim");
    eng::GameObject* panel = kit::panel(root, "Panel", {1040, 620}, {}, eng::Color::rgba8(28, 40, 58, 252));
    LocalizedText::attach(kit::label(panel, "Title", "How to Play", {900, 60}, {0, 262, 0}, 38, Palette::gold()),
                          "htp_title");

    // One page set per installed language; the Indian scripts a little larger.
    auto* h = root->addComponent<HowToPlay>();
    const auto& languages = Languages::all();
    // The order matters: onEnable uses the language index to pick from texts, so no language may
    // be skipped here.
    for (int lang = 0; lang < static_cast<int>(languages.size()); ++lang) {
        const Language& l = languages[static_cast<size_t>(lang)];
        const bool latin = l.font == eng::FontFace::Latin;
        const struct {
            eng::FontFace font;
            int titleSize, bodySize;
        } st = {l.font, latin ? 32 : 34, latin ? 27 : 28};
        eng::GameObject* set = kit::node(panel, "Pages" + l.name, {960, 440}, {0, 10, 0});
        int n = 0;
        for (const Page& p : pages(lang)) {
            // A set may hold nothing but pages, because ShowPage and pageCount take its child
            // count as the number of pages.
            eng::GameObject* page = kit::node(set, "Page" + std::to_string(++n), {960, 440});
            eng::GameObject* title = kit::label(page, "Heading", p.title, {900, 50}, {0, 185, 0}, st.titleSize,
                                                Palette::gold());
            kit::textOf(title)->font = st.font;
            eng::GameObject* body = kit::label(page, "Body", p.body, {900, 320}, {0, 30, 0}, st.bodySize,
                                               Palette::text(), eng::TextAlign::Left);
            eng::Text* bt = kit::textOf(body);
            bt->font = st.font;
            bt->wrap = true;
            page->setActive(n == 1);
        }
        set->setActive(lang == 0);
        h->texts.push_back(set);
    }

    eng::Button* prev = kit::button(panel, "PrevButton", "Back", {170, 60}, {-300, -262, 0}, Palette::blue(), 26);
    eng::Button* next = kit::button(panel, "NextButton", "Next", {170, 60}, {300, -262, 0}, Palette::blue(), 26);
    eng::Button* close = kit::button(panel, "CloseButton", "Close", {170, 60}, {0, -262, 0}, Palette::red(), 26);
    LocalizedText::attach(&prev->go(), "htp_prev");
    LocalizedText::attach(&next->go(), "htp_next");
    LocalizedText::attach(&close->go(), "htp_close");
    // The text is a placeholder that ShowPage replaces at the first opening.
    eng::GameObject* pageLabel = kit::label(panel, "PageLabel", "1 / 6", {120, 40}, {440, 262, 0}, 22, Palette::text());
    h->pageLabel = kit::textOf(pageLabel);
    h->prevButton = prev;
    h->nextButton = next;
    prev->onClick.addListener(h, &HowToPlay::PrevPage);
    next->onClick.addListener(h, &HowToPlay::NextPage);
    close->onClick.addListener(h, &HowToPlay::Close);
    // Starts hidden, so that the later activation triggers onEnable and the guide doesn't cover
    // the table.
    root->setActive(false);
    return h;
}
