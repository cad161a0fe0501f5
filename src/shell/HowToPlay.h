#pragma once
// The rules pages: one page set per installed language, from its catalog
// ("howto_<n>_title", "howto_<n>_body"). Each time the panel is enabled it
// shows the set of the saved language (English for any other value) at its
// first page.
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/Ui.h"

class HowToPlay : public eng::ComponentOf<HowToPlay> {
public:
    std::vector<eng::Ref<eng::GameObject>> texts;  // page sets, in the order of Languages::all()
    eng::Ref<eng::Text> pageLabel;                 // "2 / 6"
    eng::Ref<eng::Button> prevButton, nextButton;  // not clickable at the first / last page
    int page = 0;

    void onEnable() override;

    // The page set of the saved language.
    static int languageSet();
    eng::GameObject* activeSet() const;
    int pageCount() const;
    void ShowPage(int index);  // clamped to the pages
    void NextPage();
    void PrevPage();
    void Close();

    struct Page {
        std::string title;
        std::string body;
    };
    // The rules, per language index (LocalizationManager::languageIndex:
    // 0 English, 1 Hindi, 2 Gujarati with the game's own catalogs).
    static std::vector<Page> pages(int language);

    // The panel ("HowToPlay", inactive until opened) under canvas.
    static HowToPlay* buildInto(eng::GameObject* canvas);
};
