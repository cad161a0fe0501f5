/*
 * Computes its pictures pixel by pixel, then assembles labels, buttons and one animated card under
 * a single root. Rounded shapes get soft edges from a coverage value, which also mixes fill and
 * border. The card's routine awaits one movement at a time, and each advances by frame time, so
 * its duration does not depend on the frame rate. The card's two sides and its corner marks are
 * switched together from the current angle.
 */
#include "scenes/DemoScene.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Coroutine.h"
#include "engine/Engine.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Ui.h"

namespace scenes {

using namespace eng;

namespace {

float smoothstep(float t) {
    t = clamp01(t);
    return t * t * (3 - 2 * t);
}

// Coverage of a rounded rectangle at pixel centre (x, y), anti-aliased over one pixel.
float roundedCoverage(float x, float y, float w, float h, float r) {
    // qx and qy measure how far the point lies beyond a core rectangle inset by r, and the next
    // line turns them into a signed distance to the edge, negative inside. For a 180 x 252 card
    // with r = 14, the pixel (0.5, 126) gives qx = 13.5 and distance -0.5, so coverage 1; the
    // corner pixel (0.5, 0.5) gives about 5.1, so coverage 0.
    float qx = std::fabs(x - w / 2) - (w / 2 - r), qy = std::fabs(y - h / 2) - (h / 2 - r);
    float outside = std::hypot(std::max(qx, 0.f), std::max(qy, 0.f)) + std::min(std::max(qx, qy), 0.f) - r;
    return clamp01(0.5f - outside);
}

// Mixes alpha like the colours. t must lie in 0..1, since the cast back to a byte does not clamp;
// the subtraction is done in int, so a falling channel works too: 30 to 10 at 0.5 gives 20.
Rgba lerp(Rgba a, Rgba b, float t) {
    auto ch = [t](uint8_t x, uint8_t y) { return static_cast<uint8_t>(std::lround(x + (y - x) * t)); };
    return {ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b), ch(a.a, b.a)};
}

// A rounded card: fill, a border of `border` pixels, and an optional inner pattern.
Sprite cardPicture(const char* name, int w, int h, Rgba fill, Rgba border, bool pattern) {
    auto pic = std::make_shared<Picture>(w, h);
    pic->name = name;
    const float r = 14;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float px = x + 0.5f, py = y + 0.5f;
            float outer = roundedCoverage(px, py, w, h, r);
            if (outer <= 0) continue;
            // The same shape moved in by the fixed border width of 4 pixels; the radius shrinks by
            // 4 as well, which keeps both corner arcs concentric and the border evenly wide.
            float inner = roundedCoverage(px - 4, py - 4, w - 8, h - 8, r - 4);
            Rgba c = fill;
            if (pattern && inner > 0) {
                // Two sets of 9-pixel diagonal bands cross into a diamond checkerboard. Integer
                // division rounds towards zero, so without the 1000 the band around x = y would be
                // twice as wide; the offset keeps x - y positive for heights up to 1000.
                bool stripe = ((x + y) / 9 + (x - y + 1000) / 9) % 2 == 0;
                c = stripe ? lerp(fill, Rgba{255, 255, 255, 255}, 0.25f) : fill;
            }
            c = lerp(border, c, inner);
            c.a = static_cast<uint8_t>(std::lround(c.a * outer));
            pic->at(x, y) = c;
        }
    return pic;
}

Sprite feltPicture() {
    auto pic = std::make_shared<Picture>(4, 360);
    pic->name = "demo-felt";
    for (int y = 0; y < 360; ++y) {
        // 0 on the middle row and 1 on the top one, so the felt darkens towards both ends. Rows
        // are uniform, so 4 columns are enough to stretch across the screen.
        float t = std::fabs(y - 180) / 180.f;
        for (int x = 0; x < 4; ++x) pic->at(x, y) = lerp(Rgba{30, 120, 70, 255}, Rgba{10, 60, 35, 255}, t);
    }
    return pic;
}

// A card that flies to random places, turns over about its vertical axis and
// pulses, forever.
class FlyingCard : public ComponentOf<FlyingCard> {
public:
    Sprite face, back;
    Ref<GameObject> faceMarks;  // shown while the face is up

    void start() override { startCoroutine(fly()); }

private:
    // Grows by 180 with each flip and is never wrapped here; showSide reduces it to one turn.
    float turned_ = 0;  // degrees about y

    void showSide() {
        float a = std::fmod(turned_, 360.f);
        // The sides swap at 90 and 270 degrees, when the card is edge-on and the change cannot be
        // seen.
        bool faceUp = a < 90 || a > 270;
        if (auto* img = go().getComponent<Image>()) img->sprite = faceUp ? face : back;
        if (auto* m = faceMarks.get()) m->setActive(faceUp);
    }

    Co moveTo(Vec3 to, float seconds) {
        Vec3 from = go().localPosition;
        // The last step usually overshoots the duration, but smoothstep clamps its input, so the
        // card lands exactly on the target. A duration of 0 leaves it where it is.
        for (float t = 0; t < seconds;) {
            co_await NextFrame{};
            t += Time::deltaTime();
            go().localPosition = from + (to - from) * smoothstep(t / seconds);
        }
    }

    Co flip(float seconds) {
        float from = turned_;
        for (float t = 0; t < seconds;) {
            co_await NextFrame{};
            t += Time::deltaTime();
            turned_ = from + 180 * smoothstep(t / seconds);
            // The extra tilt about z is zero at both ends of a flip and reaches 8 degrees halfway,
            // leaning the other way on the flip from 180 to 360.
            go().localRotation = Quat::euler({0, turned_, 8 * std::sin(turned_ * kPi / 180)});
            showSide();
        }
    }

    Co pulse(float seconds, float peak) {
        for (float t = 0; t < seconds;) {
            co_await NextFrame{};
            t += Time::deltaTime();
            float k = 1 + (peak - 1) * std::sin(kPi * clamp01(t / seconds));
            go().localScale = {k, k, 1};
        }
        // The sine at the end is only nearly zero in floating point; this stops the error from
        // staying in the scale.
        go().localScale = Vec3::one();
    }

    Co fly() {
        for (;;) {
            // Keeps the card on the 1280 x 720 design space even at the pulse's peak: 470 + 90 *
            // 1.25 = 582.5 is below 640, and 150 + 126 * 1.25 = 307.5 is below 360.
            Vec3 to{Random::rangeF(-470, 470), Random::rangeF(-150, 150), 0};
            co_await moveTo(to, 1.4f);
            co_await flip(0.7f);
            co_await pulse(0.5f, 1.25f);
            co_await WaitForSeconds(0.4);
        }
    }
};

GameObject* label(const char* name, GameObject* parent, std::string text, FontFace font, int size, Vec3 pos, Vec2 box,
                  Color color = Color::white()) {
    GameObject* g = GameObject::create(name, parent);
    g->localPosition = pos;
    g->size = box;
    auto* t = g->addComponent<Text>();
    t->text = std::move(text);
    t->font = font;
    t->fontSize = size;
    t->color = color;
    return g;
}

GameObject* button(const char* name, GameObject* parent, const std::string& caption, Vec3 pos, Color color,
                   const Sprite& shape) {
    GameObject* b = GameObject::create(name, parent);
    b->localPosition = pos;
    b->size = {260, 72};
    auto* img = b->addComponent<Image>();
    img->sprite = shape;
    img->color = color;
    b->addComponent<Button>();
    label("Caption", b, caption, FontFace::LatinBold, 30, {}, {260, 72});
    return b;
}

}  // namespace

void buildDemoScene() {
    Engine::setTargetFrameRate(15);
    Engine::setKeepScreenAwake(true);

    GameObject* root = GameObject::create("Demo");
    root->size = {kDesignWidth, kDesignHeight};

    GameObject* bg = GameObject::create("Background", root);
    bg->size = {kDesignWidth, kDesignHeight};
    bg->addComponent<Image>()->sprite = feltPicture();

    label("Title", root, "Rummy", FontFace::LatinBold, 96, {0, 270}, {800, 120});
    label("Suits", root, "\u2663 <color=#ff5a5a>\u2666 \u2665</color> \u2660", FontFace::Latin, 40, {0, 190},
          {400, 60});
    label("Hindi", root, "रम्मी खेलें", FontFace::Devanagari, 60, {-360, 190}, {400, 90}, Color::rgba8(255, 230, 150));
    label("Gujarati", root, "રમી રમો", FontFace::Gujarati, 60, {360, 190}, {400, 90}, Color::rgba8(255, 230, 150));
    GameObject* note = label("Note", root,
                             "A card flies under a routine: it moves with smoothstep easing, turns about its "
                             "<b>vertical axis</b> and grows. <color=yellow>Press the button.</color>",
                             FontFace::Latin, 20, {-440, -270}, {340, 120}, Color::rgba8(230, 240, 230));
    note->getComponent<Text>()->wrap = true;
    note->getComponent<Text>()->align = TextAlign::Left;

    // The flying card: face and back drawn here, the corner marks as text.
    GameObject* card = GameObject::create("Card", root);
    card->size = {180, 252};
    auto* img = card->addComponent<Image>();
    auto* fly = card->addComponent<FlyingCard>();
    fly->face = cardPicture("demo-card-face", 180, 252, {255, 255, 255, 255}, {180, 180, 190, 255}, false);
    fly->back = cardPicture("demo-card-back", 180, 252, {40, 70, 160, 255}, {250, 250, 250, 255}, true);
    // The routine first picks a side during its first flip, after the opening move, so the
    // starting picture must be set here.
    img->sprite = fly->face;
    GameObject* marks = GameObject::create("Marks", card);
    marks->size = {180, 252};
    // As a child of the card the marks turn and grow with it; they must be hidden with the face or
    // they would show on the back.
    fly->faceMarks = marks;
    Color red = Color::rgba8(210, 30, 40);
    label("Rank", marks, "A", FontFace::LatinBold, 40, {-62, 94}, {50, 50}, red);
    label("Suit", marks, "\u2665", FontFace::Latin, 36, {-62, 56}, {50, 40}, red);
    label("Pip", marks, "\u2665", FontFace::Latin, 110, {0, -6}, {160, 130}, red);

    // Drawn at the button's own 260 x 72 so the corners are not stretched, and in white so that
    // each button's Image colour decides its tint.
    Sprite shape = cardPicture("demo-button", 260, 72, {255, 255, 255, 255}, {255, 255, 255, 255}, false);
    GameObject* count = label("Clicks", root, "Clicks: 0", FontFace::Latin, 32, {380, -200}, {300, 50});
    GameObject* press = button("Button", root, "Click me", {380, -270}, Color::rgba8(240, 150, 30), shape);
    Ref<Text> countText(count->getComponent<Text>());
    // The count must outlive this function, so the listener shares ownership of it.
    auto clicks = std::make_shared<int>(0);
    press->getComponent<Button>()->onClick.addListener([countText, clicks] {
        ++*clicks;
        if (Text* t = countText.get()) t->text = "Clicks: " + std::to_string(*clicks);
    });
    GameObject* off = button("Disabled", root, "Disabled", {60, -270}, Color::rgba8(240, 150, 30), shape);
    off->getComponent<Button>()->interactable = false;
}

void registerDemoScene() { SceneManager::registerScene("Demo", buildDemoScene); }

}  // namespace scenes
