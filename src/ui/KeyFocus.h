#pragma once
// The buttons of a screen reached from the keyboard. Tab and Shift+Tab move a
// focus mark (a bright frame) over the buttons and check boxes that a click
// could press now, in reading order (top row first, left to right); where the
// screen gives them to it, the arrow keys move the mark to the nearest one in
// their direction. Enter or Space presses the marked one, as a click would.
//
// "A click could press it now": its middle is not covered, so the buttons
// under an open panel or pop-up are passed over and the panel's own are
// reached. The mark shows from the first such key on and goes with a press
// of the pointer, or when what it marked can no longer be pressed.
//
// At the table the arrows, Space and Enter play cards (KeyboardPlay): there
// the mark takes the arrows only while a panel is open over the table, and
// Enter and Space only while the mark shows.
#include <vector>

#include "engine/Object.h"
#include "engine/Picture.h"

namespace ui {

class KeyFocus : public eng::ComponentOf<KeyFocus> {
public:
    // The arrow keys move the mark on this screen also with no panel open.
    bool arrows = true;
    eng::Ref<eng::GameObject> mark;  // an Image drawn over everything, no pointer hits
    static constexpr float kMarkMargin = 6;

    void update() override;
    void lateUpdate() override;
    // Nothing to do between keys while no mark shows (a key makes the frame busy).
    bool frameWorkIdle() const override { return !target_ && !(mark && mark->activeSelf()); }

    // The object of the marked button (none while the mark is hidden).
    eng::GameObject* marked() const;
    // A mark shows on some screen, or its Enter or Space pressed a button in
    // this frame: Enter and Space are its.
    static bool marking();
    // Takes the mark away (the table's card keys were used).
    static void clear();
    // What Tab would walk through now, in its order.
    static std::vector<eng::GameObject*> pressable();

    // The frame of the mark (white, tinted by its Image; its corners keep their
    // shape at any size).
    static eng::Sprite markSprite();
    // A white rounded frame, `line` pixels wide with a soft edge, on a
    // transparent w x h picture.
    static eng::Picture drawFrame(int w, int h, float radius, float line, const char* name);
    // On `canvas`, with its mark as the canvas's last child.
    static KeyFocus* attachTo(eng::GameObject* canvas, bool arrows);

    void onDestroy() override;

private:
    void step(int direction);         // Tab: +1, Shift+Tab: -1
    void move(float dx, float dy);    // an arrow
    bool stillPressable() const;

    eng::Ref<eng::GameObject> target_;
};

}  // namespace ui
