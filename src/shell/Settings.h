#pragma once
// The main menu's settings panel: the sound toggle, the drop toggle (whether
// the table offers the drop; off by default), a button per installed language and
// the slide animation.
#include <vector>
#include <string>

#include "engine/Object.h"
#include "engine/Ui.h"

class Settings : public eng::ComponentOf<Settings> {
public:
    eng::Ref<eng::Animator> animator;
    std::string SlideIn = "slideIn";  // the animator's bool parameter
    eng::Ref<eng::Toggle> audioToggle;
    eng::Ref<eng::Toggle> dropToggle;
    // One per installed language (Languages::all(): English, Hindi, Gujarati);
    // empty for a language whose script has no font.
    std::vector<eng::Ref<eng::Button>> languageBtn;
    eng::Ref<eng::GameObject> dim;                     // dimming layer shown while the panel is in

    void start() override;

    // Reads UserPrefs::Sound (anything but 0 is on), writes it back as 1/0,
    // sets SoundManager::soundStatus and shows it on the toggle.
    void setupAudio();
    // The toggle changed: saves it, then setupAudio().
    void toggleAudio();
    // The drop toggle shows UserPrefs::DropAllowed; a change saves it.
    void setupDrop();
    void toggleDrop();
    // The saved language's button is not clickable, the others are.
    void setLangButtons();
    void TogglePanel(bool state);
    // A language button: 1 English, 2, 3, ... the next installed languages
    // (2 Hindi, 3 Gujarati), anything else English.
    void setFonts(int i);

    // The language switch shared with the first-launch chooser: saves the
    // language of button argument i (as for setFonts),
    // re-fonts the live texts and reloads "MainMenu" behind the loading screen.
    static void ApplyLanguage(int i);
    // The saved name of button argument i.
    static const char* languageForButton(int i);

    // The panel ("SettingsPanel", slid in from the right) under canvas, with
    // its close button; open it with TogglePanel(true).
    static Settings* buildInto(eng::GameObject* canvas);
    // Position of the panel while slid in, and while out (off screen).
    static constexpr float kInX = 0, kOutX = 1000;
};
