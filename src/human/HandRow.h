#pragma once
// The row of the human's hand: lays the groups out side by side (the
// HorizontalLayout), then places the groups' add-here buttons over them so
// that they can all be read and pressed:
//  - each button wants to sit centred over its group, on one line;
//  - no two buttons overlap (they keep their groups' order and at least
//    kGap between them);
//  - no button lies over a raised (selected) card, the drawn card included:
//    the line is cut there, and a button whose group centre lies under a
//    raised card goes to the nearer side;
//  - the buttons stay within the row's width; when a stretch of the line is
//    too short for its buttons, every second one moves to a line above.
// Runs after the groups' own layouts in the same frame.
#include <memory>
#include <vector>

#include "engine/Ui.h"

class HandRow : public eng::HorizontalLayout {
public:
    // Wide enough to read as two buttons, not one strip.
    static constexpr float kGap = 12;

    // Height of the buttons' line above a group's centre (group units).
    float buttonY = 90;
    // How far the row may reach on either side of its centre (row units).
    float halfWidth = 620;

    void rebuild() override;
    std::shared_ptr<eng::Component> cloneComponent() const override { return std::make_shared<HandRow>(*this); }

    // The placement itself, on one line: buttons of widths w wanting centres
    // want, in order; blocked spans that no button may touch; the line's
    // extent. Returns the centres, or an empty list when some stretch of the
    // line is too short (the caller then splits the buttons over two lines).
    struct Span {
        float lo, hi;
    };
    static std::vector<float> place(const std::vector<float>& want, const std::vector<float>& w,
                                    const std::vector<Span>& blocked, Span line, float gap = kGap);

private:
    // Lists of the last rebuild, kept for their capacity.
    struct Item {
        eng::GameObject* group;
        eng::GameObject* button;
    };
    std::vector<Item> items_;
    std::vector<Span> raised_;
    std::vector<float> want_, width_;
};
