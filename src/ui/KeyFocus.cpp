#include "ui/KeyFocus.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <tuple>
#include <utility>

#include "engine/Input.h"
#include "engine/Time.h"
#include "engine/Ui.h"
#include "ui/OpenPanel.h"

using eng::GameObject;
using eng::Input;

namespace ui {

namespace {

const eng::Color kTint = eng::Color::rgba8(90, 210, 255);
KeyFocus* g_marking = nullptr;  // the component whose mark shows
long g_tookFrame = -1;          // the frame whose Enter or Space pressed the mark

bool down(int key) { return Input::GetKeyDown(key); }

// The button or check box on g that a click would press now.
bool pressableNow(GameObject* g) {
    if (!g || !g->activeInHierarchy()) return false;
    if (auto* b = g->getComponent<eng::Button>(); b && b->isActiveAndEnabled() && b->isInteractable(*b)) return true;
    if (auto* t = g->getComponent<eng::Toggle>(); t && t->isActiveAndEnabled() && t->isInteractable(*t)) return true;
    return false;
}

// A click on g's middle reaches g: nothing covers it.
bool uncovered(GameObject* g) {
    const eng::Vec3 p = g->position();
    for (GameObject* hit = Input::raycast({p.x, p.y}); hit; hit = hit->parent())
        if (hit == g) return true;
    return false;
}

bool press(GameObject* g) {
    if (auto* b = g->getComponent<eng::Button>()) return b->press();
    if (auto* t = g->getComponent<eng::Toggle>()) {
        eng::PointerEventData e;
        t->OnPointerClick(e);
        return true;
    }
    return false;
}

}  // namespace

std::vector<GameObject*> KeyFocus::pressable() {
    std::vector<GameObject*> out;
    auto add = [&](GameObject* g) {
        // A dimming layer that closes its panel on a click is left to Escape.
        // A panel slid out of the screen keeps its buttons out of reach.
        const bool dimmer = g->size.x >= eng::kDesignWidth && g->size.y >= eng::kDesignHeight;
        const eng::Vec3 p = g->position();
        const bool onScreen = std::fabs(p.x) < eng::kDesignWidth / 2 && std::fabs(p.y) < eng::kDesignHeight / 2;
        if (std::find(out.begin(), out.end(), g) == out.end() && pressableNow(g) && g->size.x > 0 && g->size.y > 0 &&
            !dimmer && onScreen && uncovered(g))
            out.push_back(g);
    };
    for (GameObject* root : eng::detail::rootsInDrawOrder()) {
        if (!root->activeInHierarchy()) continue;
        for (eng::Button* b : root->getComponentsInChildren<eng::Button>(false)) add(b->gameObject());
        for (eng::Toggle* t : root->getComponentsInChildren<eng::Toggle>(false)) add(t->gameObject());
    }
    // Reading order: rows from the top (y grows upwards), a row being the
    // buttons whose middles lie within half a small button's height.
    std::stable_sort(out.begin(), out.end(), [](GameObject* a, GameObject* b) {
        const eng::Vec3 pa = a->position(), pb = b->position();
        if (std::fabs(pa.y - pb.y) > 24) return pa.y > pb.y;
        return pa.x < pb.x;
    });
    return out;
}

GameObject* KeyFocus::marked() const { return g_marking == this ? target_.get() : nullptr; }

bool KeyFocus::marking() { return (g_marking && g_marking->target_) || g_tookFrame == eng::Time::frameCount(); }

void KeyFocus::clear() {
    if (g_marking) g_marking->target_ = nullptr;
}

bool KeyFocus::stillPressable() const {
    GameObject* t = target_.get();
    return t && pressableNow(t) && uncovered(t);
}

void KeyFocus::step(int direction) {
    const std::vector<GameObject*> all = pressable();
    if (all.empty()) {
        target_ = nullptr;
        return;
    }
    auto at = std::find(all.begin(), all.end(), target_.get());
    const int n = static_cast<int>(all.size());
    int i = at == all.end() ? (direction > 0 ? 0 : n - 1) : static_cast<int>(at - all.begin()) + direction;
    target_ = all[static_cast<size_t>((i % n + n) % n)];
}

void KeyFocus::move(float dx, float dy) {
    const std::vector<GameObject*> all = pressable();
    GameObject* from = target_.get();
    if (!from || std::find(all.begin(), all.end(), from) == all.end()) {
        step(+1);
        return;
    }
    // The nearest button in the arrow's direction: first those straight
    // ahead (their sides overlap across the arrow), by the gap between the
    // edges; then the others, by the distance of the middles, going aside
    // counting double.
    struct Box {
        float x, y, hw, hh;
    };
    const auto box = [](GameObject* g) {
        const eng::Vec3 p = g->position(), s = g->lossyScale();
        return Box{p.x, p.y, g->size.x * std::fabs(s.x) / 2, g->size.y * std::fabs(s.y) / 2};
    };
    const Box o = box(from);
    GameObject* best = nullptr;
    std::tuple<int, float, float> bestKey{2, 0, 0};
    for (GameObject* g : all) {
        if (g == from) continue;
        const Box c = box(g);
        const float along = (c.x - o.x) * dx + (c.y - o.y) * dy;
        if (along <= 1) continue;
        const float across = std::fabs((c.x - o.x) * dy - (c.y - o.y) * dx);
        const float halfAcross = dx != 0 ? o.hh + c.hh : o.hw + c.hw;
        const float halfAlong = dx != 0 ? o.hw + c.hw : o.hh + c.hh;
        // Ties go to the one less aside.
        const std::tuple<int, float, float> key = across < halfAcross ? std::tuple{0, along - halfAlong, across}
                                                                      : std::tuple{1, along + 2 * across, across};
        if (!best || key < bestKey) best = g, bestKey = key;
    }
    if (best) target_ = best;
}

void KeyFocus::update() {
    if (Input::focusedInput()) return;  // typing into a field
    if (Input::pointerHeld()) {
        target_ = nullptr;
        return;
    }
    const bool shift = down(Input::KeyBackTab);
    if (down(Input::KeyTab) || shift) {
        step(shift ? -1 : +1);
        g_marking = this;
        return;
    }
    // At the table the arrows are the cards' while no panel is open.
    if (arrows || topmostOpenPanel().panel) {
        const struct {
            int key;
            float dx, dy;
        } dirs[] = {{Input::KeyLeft, -1, 0}, {Input::KeyRight, 1, 0}, {Input::KeyUp, 0, 1}, {Input::KeyDown, 0, -1}};
        for (const auto& d : dirs)
            if (down(d.key)) {
                move(d.dx, d.dy);
                g_marking = this;
                return;
            }
    }
    if (target_ && (down(Input::KeyEnter) || down(Input::KeySpace))) {
        if (!stillPressable()) {
            target_ = nullptr;
            return;
        }
        GameObject* pressed = target_.get();
        g_tookFrame = eng::Time::frameCount();
        press(pressed);
        // A button that closed its panel or left the screen takes the mark along.
        if (!stillPressable() && target_.get() == pressed) target_ = nullptr;
    }
}

void KeyFocus::lateUpdate() {
    GameObject* m = mark.get();
    if (!m) return;
    if (target_ && !stillPressable()) target_ = nullptr;
    const bool show = target_ && g_marking == this;
    if (m->activeSelf() != show) m->setActive(show);
    if (!show) return;
    GameObject* t = target_.get();
    if (GameObject* p = m->parent(); p && m->siblingIndex() != p->childCount() - 1) m->setAsLastSibling();
    const eng::Vec3 s = t->lossyScale();
    m->setPosition(t->position());
    m->size = {t->size.x * std::fabs(s.x) + 2 * kMarkMargin, t->size.y * std::fabs(s.y) + 2 * kMarkMargin};
}

void KeyFocus::onDestroy() {
    if (g_marking == this) g_marking = nullptr;
}

eng::Picture KeyFocus::drawFrame(int w, int h, float radius, float line, const char* name) {
    eng::Picture p(w, h);
    p.name = name;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            // Distance outside the rounded rectangle inset by the radius (negative inside).
            const float qx = std::max(std::fabs(px - w / 2.f) - (w / 2.f - radius - 1), 0.f);
            const float qy = std::max(std::fabs(py - h / 2.f) - (h / 2.f - radius - 1), 0.f);
            const float d = std::hypot(qx, qy) - radius;  // 0 on the outer edge
            const float a = std::clamp(0.5f - d, 0.f, 1.f) * std::clamp(d + line + 0.5f, 0.f, 1.f);
            if (a > 0) p.at(x, y) = {255, 255, 255, static_cast<uint8_t>(std::lround(255 * a))};
        }
    return p;
}

eng::Sprite KeyFocus::markSprite() {
    // 4 pixels wide; the corners are the slice margins, so the frame keeps
    // them at any size.
    static eng::Sprite s = [] {
        auto p = std::make_shared<eng::Picture>(drawFrame(64, 64, 14, 4, "key-focus"));
        p->slice = {20, 20, 20, 20};
        return eng::Sprite(p);
    }();
    return s;
}

KeyFocus* KeyFocus::attachTo(GameObject* canvas, bool arrows) {
    if (!canvas) return nullptr;
    GameObject* m = GameObject::create("KeyFocusMark", canvas);
    auto* img = m->addComponent<eng::Image>();
    img->sprite = markSprite();
    img->color = kTint;
    img->raycastTarget = false;
    m->setActive(false);
    auto* k = canvas->addComponent<KeyFocus>();
    k->arrows = arrows;
    k->mark = m;
    return k;
}

}  // namespace ui
