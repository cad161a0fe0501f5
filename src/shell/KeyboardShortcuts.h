#pragma once
// The keys of a desktop keyboard that every scene answers:
//  - Escape (the back key) closes the topmost open panel or pop-up first,
//    as its own close button would (a sliding panel through the dimming
//    layer that closes it); only with none open, or with one that has no
//    way out (the score board, the first-launch language chooser), does the
//    press go on to what the back key does in the scene (the menu's "click
//    again to exit", the table's exit question). A press that closed a
//    panel counts for nothing else, its release included.
//  - F1 opens How to Play above everything of the scene.
//  - Ctrl+Q asks before quitting as the back key does, past any open panel
//    (eng::Input); at the table a yes ends the program, as the window's
//    close button does.
// One per scene, on its canvas. Keys are left alone while a text field has
// the typing focus.
//
// A panel is open when the middle of the screen is covered by a dimming
// layer (a full-screen picture that takes the pointer) of it: the topmost
// object under the middle, or one of its parents, carries the layer.
#include "engine/Object.h"

class KeyboardShortcuts : public eng::ComponentOf<KeyboardShortcuts> {
public:
    // A panel's ways out, by the names its buttons carry (the first found
    // in the panel's order is pressed).
    static constexpr const char* kCloseNames[] = {"Close", "CloseButton", "CancelButton", "NoButton",
                                                  "Stay",  "DropNo",      "OK"};

    void onEnable() override;
    void onDisable() override;
    void update() override;

    // The topmost open panel, or none.
    static eng::GameObject* topmostPanel();
    // Closes the topmost open panel as a click on its way out would; false
    // when none is open or the open one has no way out.
    static bool closeTopmostPanel();
    // Shows the scene's How to Play above everything; false without one.
    bool openHowToPlay();

    // Under canvas.
    static KeyboardShortcuts* attachTo(eng::GameObject* canvas);
};
