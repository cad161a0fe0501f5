/*
 * Builds the sliding settings panel and keeps its controls in step with the saved preferences. A
 * toggle writes its preference and then runs the matching setup method, which reads it back into
 * the control; start runs the same setup methods. A language button goes through setFonts to
 * ApplyLanguage, which saves the choice, notifies the texts and reloads the main menu through the
 * SceneController.
 */
#include "shell/Settings.h"

#include <cctype>

#include "core/UserPrefs.h"
#include "lang/Languages.h"
#include "lang/LocalizationManager.h"
#include "lang/LocalizedText.h"
#include "lang/LocalizedTextEdited.h"
#include "shell/SceneController.h"
#include "ui/SceneKit.h"
#include "ui/SoundManager.h"

void Settings::start() {
    setupAudio();
    setupDrop();
    setLangButtons();
}

void Settings::setupDrop() {
    // Just the value 1 counts as allowed. The false argument sets the toggle without notifying, as
    // its listener calls toggleDrop, which comes back here.
    if (auto* t = dropToggle.get()) t->setIsOn(UserPrefs::DropAllowed() == 1, false);
}

void Settings::toggleDrop() {
    if (auto* t = dropToggle.get()) UserPrefs::DropAllowed(t->isOn ? 1 : 0);
    setupDrop();
}

void Settings::setupAudio() {
    const bool on = UserPrefs::Sound() != 0;
    // Writes the value back as 0 or 1, so a saved 3 becomes 1.
    UserPrefs::Sound(on ? 1 : 0);
    SoundManager::soundStatus = on;
    if (auto* sm = SoundManager::instance.get()) sm->showIcon();
    if (auto* t = audioToggle.get()) t->setIsOn(on, false);
}

void Settings::toggleAudio() {
    if (auto* t = audioToggle.get()) UserPrefs::Sound(t->isOn ? 1 : 0);
    setupAudio();
}

void Settings::setLangButtons() {
    // Button slots follow the language order, so the saved language's index picks the one button
    // that cannot be clicked. Slots that buildInto left empty are skipped.
    const int saved = LocalizationManager::languageIndex(UserPrefs::Language());
    for (size_t i = 0; i < languageBtn.size(); ++i)
        if (auto* b = languageBtn[i].get()) b->interactable = static_cast<int>(i) != saved;
}

void Settings::TogglePanel(bool state) {
    if (auto* a = animator.get()) a->setBool(SlideIn, state);
    if (auto* d = dim.get()) d->setActive(state);
}

const char* Settings::languageForButton(int i) {
    // Argument 1 is English; 2, 3, ... the installed languages after it in
    // list order (Hindi, Gujarati); any other value English.
    const auto& languages = Languages::all();
    // With three languages, 2 gives entry 1 and 3 gives entry 2, while 0, 1 and 4 give English.
    // The pointer refers to the name held in the list, not to a copy.
    if (i >= 2 && i <= static_cast<int>(languages.size())) return languages[static_cast<size_t>(i - 1)].name.c_str();
    return "English";
}

void Settings::ApplyLanguage(int i) {
    // Saved before anyone is notified, so that a listener looking up the language finds the new
    // one.
    UserPrefs::Language(languageForButton(i));
    if (auto* m = LocalizationManager::instance)
        m->OnFontsChanged();
    else
        LocalizationManager::OnChangeFonts.raise();
    // The reload runs as a coroutine of the controller, which outlives the scene this panel
    // belongs to. Without a controller the texts are still notified, but no scene is loaded.
    if (auto* sc = SceneController::instance) {
        sc->fontsChanged();
        sc->startCoroutine(sc->LoadSceneWithName(SceneController::MAINMENU));
    }
}

void Settings::setFonts(int i) {
    ApplyLanguage(i);
    // Blocks the button just chosen at once, as the menu stays in place while the loading screen
    // waits.
    setLangButtons();
}

Settings* Settings::buildInto(eng::GameObject* canvas) {
    using kit::Palette;
    eng::LifecycleBatch batch;
    // A dimming layer behind the panel while it is in; a click on it closes the panel.
    eng::GameObject* dim = kit::blocker(canvas, "SettingsDim");
    auto* dimButton = dim->addComponent<eng::Button>();
    dim->setActive(false);
    // Made after the dimmer, as the later sibling, so it is drawn in front of it. It starts at
    // kOutX, its resting place while closed.
    eng::GameObject* panel = kit::panel(canvas, "SettingsPanel", {460, 640}, {kOutX, 0, 0},
                                        eng::Color::rgba8(28, 40, 58, 252), eng::Color::rgba8(255, 255, 255, 80), 22);
    auto* anim = panel->addComponent<eng::Animator>();
    anim->slides.push_back({"slideIn", {kOutX, 0, 0}, {kInX, 0, 0}, 0.3f});

    LocalizedText::attach(kit::label(panel, "Title", "Settings", {400, 56}, {0, 282, 0}, 36, Palette::gold()),
                          "settings_title");

    // Sound.
    eng::GameObject* soundRow = kit::node(panel, "SoundRow", {420, 70}, {0, 212, 0});
    // The row labels shrink to their width rather than run into the box
    // (the Hindi and Gujarati texts are drawn larger).
    eng::GameObject* soundLabel = kit::label(soundRow, "Label", "Sound", {220, 56}, {-60, 0, 0}, 28, Palette::text(),
                                             eng::TextAlign::Left);
    kit::textOf(soundLabel)->minFontSize = 18;
    LocalizedText::attach(soundLabel, "settings_sound");
    eng::Toggle* toggle = kit::toggle(soundRow, "SoundToggle", "", {190, 0, 0}, UserPrefs::Sound() != 0);

    // The drop at the table, with what it costs.
    eng::GameObject* dropRow = kit::node(panel, "DropRow", {420, 70}, {0, 148, 0});
    eng::GameObject* dropLabel = kit::label(dropRow, "Label", "Allow drop", {220, 56}, {-60, 0, 0}, 28,
                                            Palette::text(), eng::TextAlign::Left);
    kit::textOf(dropLabel)->minFontSize = 18;
    LocalizedText::attach(dropLabel, "settings_drop");
    eng::Toggle* drop = kit::toggle(dropRow, "DropToggle", "", {190, 0, 0}, UserPrefs::DropAllowed() == 1);
    eng::GameObject* note = kit::label(panel, "DropNote", "Leave a round for 20 points before your first draw, 40 after",
                                       {420, 48}, {0, 100, 0}, 17, eng::Color::rgba8(200, 210, 225));
    kit::textOf(note)->wrap = true;
    if (LocalizedText* lt = LocalizedText::attach(note, "settings_drop_note")) lt->scriptSizeBonus = 3;

    // Language.
    LocalizedText::attach(kit::label(panel, "LanguageLabel", "Language", {400, 50}, {0, 40, 0}, 28, Palette::text()),
                          "settings_language");
    // One button per installed language whose script has a font, in its
    // own name; up to three in a column, more in two columns.
    auto* s = panel->addComponent<Settings>();
    const auto& languages = Languages::all();
    // One slot for each installed language, offered or not, so that slot numbers equal language
    // indexes. A language whose font cannot be drawn leaves its slot empty.
    s->languageBtn.resize(languages.size());
    std::vector<size_t> offered;
    for (size_t i = 0; i < languages.size(); ++i)
        if (eng::TextMetrics::canDraw(languages[i].font)) offered.push_back(i);
    const bool twoColumns = offered.size() > 3;
    const Language* en = Languages::english();
    for (size_t k = 0; k < offered.size(); ++k) {
        const size_t i = offered[k];
        const Language& l = languages[i];
        const float x = twoColumns ? (k % 2 == 0 ? -105.f : 105.f) : 0.f;
        // With four languages offered, k = 3 lands in the right column's second row: x = 105, y =
        // -20 - 76 = -96. With three, k = 2 is the third in a single column: x = 0, y = -20 - 152
        // = -172. The step of 76 leaves 12 between buttons 64 high.
        const float y = -20.f - 76.f * static_cast<float>(twoColumns ? k / 2 : k);
        const int captionSize = l.font == eng::FontFace::Latin ? 28 : 34;
        eng::Button* b = kit::button(panel, "Lang" + l.nativeName, l.nativeName, {twoColumns ? 200.f : 300.f, 64},
                                     {x, y, 0}, Palette::blue(), captionSize);
        if (eng::Text* t = kit::textOf(&b->go())) {
            t->font = l.font;
            // The game's own languages' captions come from the catalogs too.
            std::string key = "lang_" + l.name;
            // A name such as "Hindi" gives the key "lang_hindi". The cast to unsigned char is
            // needed because tolower is undefined for negative values.
            for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            // A language without such a key in the English catalog keeps its nativeName as a fixed
            // caption.
            if (en && en->catalog.find(key)) {
                auto* e = t->gameObject()->addComponent<LocalizedTextEdited>();
                e->key = key;
                e->customeFonts = {l.font, l.font, l.font};
            }
        }
        // languageForButton counts from 1: index 0 becomes 1, English, and index 2 becomes 3,
        // which it turns back into entry 2.
        const int arg = static_cast<int>(i) + 1;
        b->onClick.addListener(s, std::function<void(Settings*)>([arg](Settings* self) { self->setFonts(arg); }));
        s->languageBtn[i] = b;
    }

    eng::Button* close = kit::button(panel, "CloseButton", "Close", {200, 60}, {0, -262, 0}, Palette::red(), 26);
    LocalizedText::attach(&close->go(), "settings_close");
    close->onClick.addListener(s, std::function<void(Settings*)>([](Settings* self) { self->TogglePanel(false); }));

    s->animator = anim;
    s->audioToggle = toggle;
    s->dropToggle = drop;
    s->dim = dim;
    dimButton->onClick.addListener(s, std::function<void(Settings*)>([](Settings* self) { self->TogglePanel(false); }));
    // The toggle callbacks hold a reference they check on each change, so they do nothing once the
    // component is gone. They are added after the toggles got their starting values, so building
    // the panel writes no preference.
    eng::Ref<Settings> self(s);
    toggle->onValueChanged.push_back([self](bool) {
        if (auto* p = self.get()) p->toggleAudio();
    });
    drop->onValueChanged.push_back([self](bool) {
        if (auto* p = self.get()) p->toggleDrop();
    });
    return s;
}
