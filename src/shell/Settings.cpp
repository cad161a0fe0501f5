#include "shell/Settings.h"

#include "core/UserPrefs.h"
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
    if (auto* t = dropToggle.get()) t->setIsOn(UserPrefs::DropAllowed() == 1, false);
}

void Settings::toggleDrop() {
    if (auto* t = dropToggle.get()) UserPrefs::DropAllowed(t->isOn ? 1 : 0);
    setupDrop();
}

void Settings::setupAudio() {
    const bool on = UserPrefs::Sound() != 0;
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
    const int saved = LocalizationManager::languageIndex(UserPrefs::Language());
    for (size_t i = 0; i < languageBtn.size(); ++i)
        if (auto* b = languageBtn[i].get()) b->interactable = static_cast<int>(i) != saved;
}

void Settings::TogglePanel(bool state) {
    if (auto* a = animator.get()) a->setBool(SlideIn, state);
    if (auto* d = dim.get()) d->setActive(state);
}

const char* Settings::languageForButton(int i) {
    if (i == 3) return "Gujarati";
    if (i == 2) return "Hindi";
    return "English";
}

void Settings::ApplyLanguage(int i) {
    UserPrefs::Language(languageForButton(i));
    if (auto* m = LocalizationManager::instance)
        m->OnFontsChanged();
    else
        LocalizationManager::OnChangeFonts.raise();
    if (auto* sc = SceneController::instance) {
        sc->fontsChanged();
        sc->startCoroutine(sc->LoadSceneWithName(SceneController::MAINMENU));
    }
}

void Settings::setFonts(int i) {
    ApplyLanguage(i);
    setLangButtons();
}

Settings* Settings::buildInto(eng::GameObject* canvas) {
    using kit::Palette;
    eng::LifecycleBatch batch;
    // A dimming layer behind the panel while it is in; a click on it closes the panel.
    eng::GameObject* dim = kit::blocker(canvas, "SettingsDim");
    auto* dimButton = dim->addComponent<eng::Button>();
    dim->setActive(false);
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
    struct Lang {
        const char* name;
        const char* key;
        eng::FontFace font;
        int arg;
    };
    const Lang langs[] = {{"English", "lang_english", eng::FontFace::Latin, 1},
                          {"हिन्दी", "lang_hindi", eng::FontFace::Devanagari, 2},
                          {"ગુજરાતી", "lang_gujarati", eng::FontFace::Gujarati, 3}};
    const int captionSize[] = {28, 34, 34};
    auto* s = panel->addComponent<Settings>();
    int row = 0;
    for (size_t i = 0; i < 3; ++i) {
        // A language whose script has no font is not offered.
        if (!eng::TextMetrics::canDraw(langs[i].font)) continue;
        eng::Button* b = kit::button(panel, std::string("Lang") + langs[i].name, langs[i].name, {300, 64},
                                     {0, -20.f - 76.f * static_cast<float>(row++), 0}, Palette::blue(), captionSize[i]);
        if (eng::Text* t = kit::textOf(&b->go())) {
            t->font = langs[i].font;
            auto* e = t->gameObject()->addComponent<LocalizedTextEdited>();
            e->key = langs[i].key;
            e->customeFonts = {langs[i].font, langs[i].font, langs[i].font};
        }
        const int arg = langs[i].arg;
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
    eng::Ref<Settings> self(s);
    toggle->onValueChanged.push_back([self](bool) {
        if (auto* p = self.get()) p->toggleAudio();
    });
    drop->onValueChanged.push_back([self](bool) {
        if (auto* p = self.get()) p->toggleDrop();
    });
    return s;
}
