/*
 * Shows a brief text by cloning a shared template into the platform's overlay, then filling in,
 * placing and timing the clone. ShowToast() changes only its own copy, so several messages can be
 * up together.
 */
#include "shell/Toast.h"

#include "engine/Ui.h"
#include "platform/Overlay.h"
#include "ui/SceneKit.h"

namespace {
constexpr float kEdgeOffset = 100;
constexpr float kStripHeight = 64;
}  // namespace

double Toast::seconds(LENGTH length) {
    switch (length) {
        case LENGTH::SHORT: return 1;
        case LENGTH::MEDIUM: return 2;
        default: return 3;
    }
}

std::shared_ptr<eng::GameObject> Toast::messageTemplate() {
    // The function-local static runs the lambda on the first call only; later calls return the
    // same template.
    static const std::shared_ptr<eng::GameObject> tmpl = [] {
        auto root = eng::GameObject::createTemplate("Message");
        root->size = {eng::kDesignWidth, eng::kDesignHeight};
        eng::GameObject* strip = kit::picture(root.get(), "Strip", platform::ui::rounded(820, 64, 30), {820, kStripHeight},
                                              {}, eng::Color::rgba8(20, 20, 20, 225), false);
        eng::GameObject* label = kit::label(strip, "Text", "", {780, 56}, {}, 24, eng::Color::white());
        label->getComponent<eng::Text>()->wrap = true;
        return root;
    }();
    return tmpl;
}

eng::GameObject* Toast::ShowToast(const std::string& msg, POSITION position, LENGTH length) {
    eng::GameObject* copy = eng::GameObject::instantiate(*messageTemplate(), platform::overlayRoot());
    copy->setAsLastSibling();
    // Found by index: the strip must stay the template's first child.
    eng::GameObject* strip = copy->child(0);
    if (auto* t = strip->getComponentInChildren<eng::Text>(true)) {
        t->text = msg;
        t->font = platform::ui::fontFor(msg);
    }
    // Measured from the centre: a design height of 720 would give 720 / 2 - 100 = 260, so y is 260
    // or -260.
    const float edge = eng::kDesignHeight / 2 - kEdgeOffset;
    strip->localPosition = {0, position == POSITION::TOP ? edge : -edge, 0};
    eng::GameObject::destroy(copy, static_cast<float>(seconds(length)));
    return copy;
}
