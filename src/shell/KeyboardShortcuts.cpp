/*
 * Turns key presses into panel actions for the scene whose canvas carries the component. While
 * enabled it holds a conditional claim on the back key, answered by closeTopmostPanel; the help
 * and quit keys are polled in update. Closing finds the open panel through ui::topmostOpenPanel
 * and presses a button it already has, so the panel's own click handlers do the work.
 */
#include "shell/KeyboardShortcuts.h"

#include <cmath>
#include <string_view>

#include "engine/Input.h"
#include "engine/Ui.h"
#include "shell/GameSettings.h"
#include "shell/HowToPlay.h"
#include "ui/OpenPanel.h"

using eng::GameObject;

namespace {

bool isCloseName(std::string_view name) {
    for (const char* n : KeyboardShortcuts::kCloseNames)
        if (name == n) return true;
    return false;
}

}  // namespace

GameObject* KeyboardShortcuts::topmostPanel() { return ui::topmostOpenPanel().panel; }

bool KeyboardShortcuts::closeTopmostPanel() {
    const ui::OpenPanel open = ui::topmostOpenPanel();
    if (!open.panel) return false;
    // An active button on the dimmer goes before the named ones, and its result is final: a
    // refused press does not lead on to the search below.
    if (auto* b = open.dimmer->getComponent<eng::Button>(); b && b->isActiveAndEnabled()) return b->press();
    for (eng::Button* b : open.panel->getComponentsInChildren<eng::Button>(false))
        if (isCloseName(b->go().name) && b->press()) return true;
    return false;
}

bool KeyboardShortcuts::openHowToPlay() {
    GameObject* canvas = gameObject();
    HowToPlay* h = canvas ? canvas->getComponentInChildren<HowToPlay>(true) : nullptr;
    if (!h) return false;
    h->go().setActive(true);
    h->go().setAsLastSibling();
    return true;
}

void KeyboardShortcuts::onEnable() {
    eng::Input::claimBackKeyIf(this, [] { return closeTopmostPanel(); });
}

void KeyboardShortcuts::onDisable() { eng::Input::releaseBackKey(this); }

void KeyboardShortcuts::update() {
    if (eng::Input::GetKeyDown(eng::Input::KeyHelp)) openHowToPlay();
    // The quit key is a back press no panel takes: the table's exit question
    // opens with it (GameSettings), and its yes then ends the program.
    if (eng::Input::GetKeyDown(eng::Input::KeyQuit))
        if (auto* gs = go().getComponentInChildren<GameSettings>(true)) gs->closingProgram = true;
}

KeyboardShortcuts* KeyboardShortcuts::attachTo(GameObject* canvas) {
    return canvas ? canvas->addComponent<KeyboardShortcuts>() : nullptr;
}
