/*
 * Builds the scene shown when another copy of the game is already running: a message and a button
 * that quits. The language is read from the saved preferences without opening them as the store,
 * and every text is then looked up directly for that language. Font and size are therefore set by
 * hand on each label instead of through LocalizedText.
 */
#include "scenes/NoticeScene.h"

#include <string>

#include "art/TableArt.h"
#include "engine/Engine.h"
#include "engine/Paths.h"
#include "engine/PrefStore.h"
#include "engine/Scene.h"
#include "lang/Languages.h"
#include "lang/LocalizationManager.h"
#include "lang/LocalizedText.h"
#include "lang/StringTable.h"
#include "ui/SceneKit.h"

namespace scenes {

using eng::Color;
using eng::GameObject;
using kit::Palette;

void buildAlreadyRunningScene() {
    // The other copy owns the store: its language is only peeked at.
    std::string language = eng::Prefs::peekString(eng::Paths::dataDir() / "prefs.sqlite", "language");
    language = LocalizationManager::languageOrEnglish(language);
    const Language* l = Languages::find(language);
    // An unknown language falls back to the Latin font, so the notice can still be drawn.
    const eng::FontFace font = l ? l->font : eng::FontFace::Latin;
    // Non-Latin scripts are drawn larger by the same bonus LocalizedText defines; it is added to
    // the labels and the button alike.
    const int bonus = font == eng::FontFace::Latin ? 0 : LocalizedText::kScriptSizeBonus;
    // Returns the Text so that a caller can adjust it further, as the message does to turn on
    // wrapping.
    auto say = [&](GameObject* parent, const std::string& name, const std::string& key, eng::Vec2 size,
                   eng::Vec3 pos, int fontSize, Color color) {
        GameObject* g = kit::label(parent, name, LocalizationManager::Lookup(stringTable(), key, language), size, pos,
                                   fontSize + bonus, color);
        eng::Text* t = g->getComponent<eng::Text>();
        t->font = font;
        return t;
    };

    GameObject* canvas = kit::node(nullptr, "Canvas", {eng::kDesignWidth, eng::kDesignHeight});
    kit::picture(canvas, "Background", art::background(0), {eng::kDesignWidth, eng::kDesignHeight}, {}, Color::white(),
                 false);
    kit::blocker(canvas, "Dim");
    GameObject* panel = kit::panel(canvas, "Panel", {760, 400}, {}, Color::rgba8(26, 38, 58, 255),
                                   Color::rgba8(240, 190, 60, 160), 22);
    say(panel, "Title", "already_running_title", {680, 60}, {0, 140, 0}, 34, Palette::gold());
    say(panel, "Text", "already_running_text", {660, 170}, {0, 20, 0}, 24, Palette::text())->wrap = true;
    eng::Button* close =
        kit::button(panel, "Close", LocalizationManager::Lookup(stringTable(), "already_running_close", language),
                    {220, 64}, {0, -132, 0}, Palette::blue(), 26 + bonus);
    // The button makes its own caption without going through say, so it needs the font set
    // separately.
    if (eng::Text* caption = kit::textOf(&close->go())) caption->font = font;
    close->onClick.addListener([] { eng::Engine::quit(); });
}

// Has to run before the scene is loaded by this name.
void registerAlreadyRunningScene() { eng::SceneManager::registerScene(kAlreadyRunningScene, buildAlreadyRunningScene); }

}  // namespace scenes
