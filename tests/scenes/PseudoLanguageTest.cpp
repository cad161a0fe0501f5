// Every screen in the pseudo-language (English accented and 40 % longer):
// no text the player sees is left in English, and none runs out of its box.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/UserPrefs.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/Ui.h"
#include "lang/Catalog.h"
#include "lang/Languages.h"
#include "lang/LocalizationManager.h"
#include "lang/StringTable.h"
#include "platform/Overlay.h"
#include "platform/Settings.h"
#include "render/TextRenderer.h"
#include "scenes/SceneFixture.h"
#include "shell/GameSettings.h"
#include "shell/HowToPlay.h"
#include "shell/SceneController.h"
#include "shell/Settings.h"
#include "ui/SceneKit.h"

namespace {

using eng::GameObject;
namespace fs = std::filesystem;

// Two fixtures run the real scenes with the set of languages changed. Each set-up changes a
// platform setting, then reloads the languages and the string table before the test loads a scene;
// each tear-down clears the settings and reloads both, so later tests in the same process get the
// usual languages. The first test walks from screen to screen and lets check() add its findings to
// one list, judged after the walk. The second writes a catalog file into a temporary folder and
// follows its language from the chooser to the settings panel.
class PseudoLanguageTest : public scenetest::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        // Set after SceneFixture::SetUp(), which resets the platform, and before the two reloads,
        // which have to see it.
        platform::setSetting("pseudo_language", "1");
        Languages::reload();
        reloadStringTable();
        UserPrefs::Language(Languages::kPseudo);
    }
    void TearDown() override {
        SceneFixture::TearDown();
        platform::clearSettingOverrides();
        Languages::reload();
        reloadStringTable();
    }

    static std::string pathOf(const GameObject* g) {
        std::string p = g->name;
        for (const GameObject* up = g->parent(); up; up = up->parent()) p = up->name + "/" + p;
        return p;
    }
    // Two ASCII letters in a row: a word the pseudo-language would have accented.
    static bool english(const std::string& s) {
        // The bound i + 1 < size() also holds for an empty string, where size() - 1 would wrap
        // round. The casts are needed because isalpha is undefined for negative values, which the
        // bytes of accented UTF-8 letters can be as plain char. "OK" counts as English, "7 A" does
        // not.
        for (size_t i = 0; i + 1 < s.size(); ++i)
            if (std::isalpha(static_cast<unsigned char>(s[i])) && std::isalpha(static_cast<unsigned char>(s[i + 1])))
                return true;
        return false;
    }

    // Every label shown now, under the canvas and the overlay.
    void check(const std::string& screen) {
        ++screens;
        // Either root may be null, as when a scene has no canvas, and is then skipped.
        for (GameObject* root : {GameObject::find("Canvas"), platform::overlayRoot()}) {
            if (!root) continue;
            for (eng::Text* t : root->getComponentsInChildren<eng::Text>()) {
                const GameObject& g = t->go();
                if (!g.activeInHierarchy()) continue;
                const std::string plain = eng::plainText(t->text);
                if (plain.empty()) continue;
                const std::string where = screen + ": " + pathOf(&g) + " '" + plain + "'";
                // Players' names are theirs, in any language.
                const bool name = g.name == "Name" || g.name == "UserName";
                if (!name && english(plain)) problems.push_back(where + " is not localised");
                // A wrapped label is checked for its language only: its width in one line says
                // nothing about whether it fits.
                if (t->wrap) continue;
                const float box = g.size.x;
                // A label with a minimum size may shrink to fit, so its full width proves nothing.
                // It fails only if fit() has to change the text itself.
                if (t->minFontSize > 0) {
                    if (eng::TextMetrics::fit(*t, box).text != t->text) problems.push_back(where + " is cut short");
                } else if (eng::TextMetrics::width(*t) > box + 1) {
                    // One unit over is tolerated: in a box of 60, a width of 60.8 passes and 61.5
                    // is reported as (61 > 60), both figures cut to whole numbers.
                    problems.push_back(where + " runs out of its box (" + std::to_string(int(eng::TextMetrics::width(*t))) +
                                       " > " + std::to_string(int(box)) + ")");
                }
            }
        }
    }
    static bool press(const std::string& name) {
        GameObject* g = inMenu(name);
        auto* b = g ? g->getComponent<eng::Button>() : nullptr;
        return b && b->press();
    }
    // Hides the panel directly instead of pressing its own close button, then lets the scene run
    // on so the next check does not read its labels.
    static void close(const std::string& name) {
        if (GameObject* g = inMenu(name)) g->setActive(false);
        eng::Engine::runSeconds(0.2);
    }

    render::TextMeasurer measurer;  // the real fonts' widths
    // Findings are collected rather than asserted one by one, so a single run lists the faults of
    // the whole walk.
    std::vector<std::string> problems;
    int screens = 0;
};

TEST_F(PseudoLanguageTest, EveryScreenIsLocalisedAndFitsItsBoxes) {
    eng::SceneManager::loadSceneNow("MainMenu");
    eng::Engine::runSeconds(1.5);
    // Proves the pseudo-language is really in use; otherwise the walk would report ordinary
    // English labels one after another.
    ASSERT_EQ(LocalizationManager::Get("settings_title"), Languages::pseudo("Settings"));
    check("menu");
    for (const auto& [button, panel] : std::vector<std::pair<std::string, std::string>>{
             {"Avatar", "ProfilePanel"}, {"AchievementsButton", "AchievementsPanel"},
             {"DailyQuestsButton", "DailyQuestsPanel"}}) {
        ASSERT_TRUE(press(button)) << button;
        eng::Engine::runSeconds(0.5);
        check(panel);
        close(panel);
    }
    ASSERT_TRUE(press("SettingsButton"));
    eng::Engine::runSeconds(0.8);
    check("settings");
    if (auto* s = inMenu("SettingsPanel")->getComponent<Settings>()) s->TogglePanel(false);
    eng::Engine::runSeconds(0.8);

    ASSERT_TRUE(press("HowToPlayButton"));
    eng::Engine::runSeconds(0.5);
    auto* h = inMenu("HowToPlay")->getComponent<HowToPlay>();
    ASSERT_NE(h, nullptr);
    // Pages count from 0 in the code and from 1 in the reports.
    for (int p = 0; p < h->pageCount(); ++p) {
        h->ShowPage(p);
        check("how to play page " + std::to_string(p + 1));
    }
    close("HowToPlay");

    // The table, as the menu's Play starts it.
    GameObject* table = inMenu("Table2");
    ASSERT_NE(table, nullptr);
    table->findChild("Play")->getComponent<eng::Button>()->press();
    // The press only starts the change of scene, so wait until the table's scene is the active one
    // before looking at its labels.
    ASSERT_TRUE(eng::Engine::runUntil([] { return eng::SceneManager::activeSceneName() == "Game"; }, 10));
    eng::Engine::runSeconds(4);
    check("table");
    if (GameObject* holder = inMenu("GameSettings")) {
        holder->getComponent<GameSettings>()->Toggle();
        eng::Engine::runSeconds(0.8);
        check("table menu");
    }
    // Guards against a walk that passes because it looked at little. The menu, three panels,
    // settings, table and table menu make 7, so the how-to-play pages must add at least 3.
    EXPECT_GE(screens, 10);
    std::string all;
    for (const auto& p : problems) all += "\n  " + p;
    EXPECT_TRUE(problems.empty()) << problems.size() << " problems:" << all;

    // The check sees what it looks for: a label left in English, one too wide.
    problems.clear();
    GameObject* canvas = GameObject::find("Canvas");
    kit::label(canvas, "Planted", "Left in English", {400, 40}, {}, 24);
    kit::label(canvas, "TooWide", Languages::pseudo("A caption far too long for its box"), {60, 40}, {}, 24);
    check("planted");
    // One finding from each planted label: the first is English but fits its box, the second is
    // accented but too wide. The table's own labels are checked again here and must add nothing.
    EXPECT_EQ(problems.size(), 2u);
}

// A translator's catalog dropped into the catalog folder: a copy of the
// English one with every text marked, under a language of its own.
class FourthCatalogTest : public scenetest::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        // The process id keeps test runs going on at the same time out of each other's folder;
        // whatever an earlier run left under the same name is removed first.
        const fs::path dir = fs::path(::testing::TempDir()) / ("fourth-catalog-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (const auto& e : fs::directory_iterator(Languages::folder()))
            if (e.path().extension() == ".mo") fs::copy_file(e.path(), dir / e.path().filename());
        const Language* en = Languages::english();
        ASSERT_NE(en, nullptr);
        // The entry with the empty id is the catalog's header, where gettext files keep their
        // language and plural rule. The name, native name, script and order of the new language
        // travel there too.
        std::vector<std::pair<std::string, std::string>> entries{
            {"", "Language: mr\nPlural-Forms: nplurals=2; plural=(n != 1);\nX-Rummy-Name: Marathi\n"
                 "X-Rummy-Native-Name: मराठी\nX-Rummy-Script: Devanagari\nX-Rummy-Order: 3\n"}};
        for (const std::string& id : en->catalog.ids()) entries.emplace_back(id, "#" + *en->catalog.find(id));
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before Languages::reload() reads it.
        std::ofstream(dir / "mr.mo", std::ios::binary) << Catalog::write(entries);
        folder = dir;
        platform::setSetting("lang_dir", dir.string());
        Languages::reload();
        reloadStringTable();
    }
    void TearDown() override {
        SceneFixture::TearDown();
        // The override goes before the reload, and the reload before the folder is deleted, so the
        // languages are not read from a folder about to vanish.
        platform::clearSettingOverrides();
        Languages::reload();
        reloadStringTable();
        fs::remove_all(folder);
    }
    fs::path folder;
};

TEST_F(FourthCatalogTest, ShowsUpInTheChooserAndInSettings) {
    eng::SceneManager::loadSceneNow("MainMenu");
    eng::Engine::runSeconds(1);
    // The button's object is named after X-Rummy-Name, while its label shows X-Rummy-Native-Name.
    GameObject* choose = inMenu("ChooseMarathi");
    ASSERT_NE(choose, nullptr) << "the chooser offers the new language";
    EXPECT_EQ(label(choose), "मराठी");
    EXPECT_NE(inMenu("ChooseEnglish"), nullptr);
    EXPECT_NE(inMenu("ChooseGujarati"), nullptr);
    choose->getComponent<eng::Button>()->press();
    EXPECT_EQ(UserPrefs::Language(), "Marathi");
    // The menu is built again in the new language behind the loading screen.
    eng::Engine::runSeconds(3);
    ASSERT_FALSE(SceneController::instance->isLoading);
    // The "#" exists only in the generated catalog, so this title cannot have come from the
    // English one. Objects are looked up anew from here on, as pointers such as choose belong to
    // the menu before the rebuild.
    EXPECT_EQ(label(inMenu("SettingsPanel")->findChild("Title")), "#Settings");
    // The settings panel has its button, not clickable as the saved one.
    inMenu("SettingsButton")->getComponent<eng::Button>()->press();
    eng::Engine::runSeconds(0.8);
    GameObject* button = inMenu("SettingsPanel")->findChild("Langमराठी");
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->getComponent<eng::Button>()->interactable);
    EXPECT_TRUE(inMenu("SettingsPanel")->findChild("LangEnglish")->getComponent<eng::Button>()->interactable);
}

}  // namespace
