#pragma once
// User interface as data on scene objects. The renderer draws Image and Text;
// the event system delivers pointer events to Button, Toggle, InputField and
// to any component implementing the handler interfaces of Input.h.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Picture.h"

namespace eng {

// A picture with a colour tint. raycastTarget = false makes it transparent to
// pointer hits.
class Image : public ComponentOf<Image> {
public:
    Sprite sprite;
    Color color = Color::white();
    bool raycastTarget = true;
    bool preserveAspect = false;
};

// Starts drawing ahead (Picture::drawAhead) the pictures of the images shown
// in the scene that draw alone: a front end calls it before its first frame,
// while its window opens.
void drawShownPicturesAhead();

enum class FontFace { Latin, LatinBold, Devanagari, Gujarati };
enum class TextAlign { Left, Center, Right };

// A text label. Rich text understands <color=name|#rrggbb>…</color> and <b>…</b>.
class Text : public ComponentOf<Text> {
public:
    std::string text;
    FontFace font = FontFace::Latin;
    int fontSize = 24;
    Color color = Color::black();
    TextAlign align = TextAlign::Center;
    bool richText = true;
    bool raycastTarget = false;
    bool wrap = false;  // wrap at the rectangle's width
    // A line wider than the rectangle is drawn smaller, down to this size,
    // and then cut short with "…"; the text itself stays whole. 0 = drawn as
    // it is. Not for wrapped labels.
    int minFontSize = 0;
};

// Strips rich-text tags (for tests and measurements).
std::string plainText(const std::string& rich);

// How wide a line of text is drawn, in design units, by the fonts' real
// metrics (shaping included). The front end installs the measurer; without
// one (bare engine tests) the width is estimated from the character count.
class TextMetrics {
public:
    using Measurer = std::function<float(const std::string& text, FontFace font, int fontSize, bool rich)>;
    static void setMeasurer(Measurer m) { measurer_ = std::move(m); }
    static bool hasMeasurer() { return static_cast<bool>(measurer_); }
    static float width(const std::string& text, FontFace font, int fontSize, bool rich = true);
    static float width(const Text& t) { return width(t.text, t.font, t.fontSize, t.richText); }

    // Whether text of a face's script can be drawn at all: a font for it was
    // found. The front end installs the check; without one every script can.
    using ScriptCheck = std::function<bool(FontFace font)>;
    static void setScriptCheck(ScriptCheck check) { scriptCheck_ = std::move(check); }
    static bool canDraw(FontFace font) { return !scriptCheck_ || scriptCheck_(font); }

    // How a label with minFontSize is drawn in `maxWidth` design units: its
    // text at its size when it fits; else the largest size down to
    // minFontSize at which it fits; else at minFontSize, cut after as many
    // characters as fit with "…" after them.
    struct Fitted {
        std::string text;
        int fontSize = 0;
    };
    static Fitted fit(const Text& t, float maxWidth);

private:
    static inline Measurer measurer_;
    static inline ScriptCheck scriptCheck_;
};

// Keeps its object as wide as its caption needs: the caption's measured
// width plus padding on both sides, within [minWidth, maxWidth]. The caption
// label follows the width. When the width changes, `redraw` (if set) gives
// the object's picture for the new size, so rounded corners stay round.
class FitToText : public ComponentOf<FitToText> {
public:
    Ref<Text> caption;
    float padding = 12, minWidth = 0, maxWidth = 1e6f;
    std::function<Sprite(Vec2 size)> redraw;
    void update() override { fit(); }
    void fit();  // now; also called by update()
    bool frameWorkIdle() const override;

private:
    std::string fittedText_;
    FontFace fittedFont_ = FontFace::Latin;
    int fittedSize_ = -1;
};

// A button's click (see Event.h): its listeners are bound to the components
// they call and follow them into copies of the template.
using UnityEvent = Event<>;

class Selectable {
public:
    bool interactable = true;
    // Interactable here and not turned off by any CanvasGroup above.
    bool isInteractable(const Component& self) const;
};

class Button : public ComponentOf<Button>, public Selectable, public IPointerClickHandler {
public:
    UnityEvent onClick;
    // Someone listens to onClick (a button that does nothing is a missing wire).
    void requiredReferences(RequiredRefs& r) override;
    void OnPointerClick(PointerEventData& e) override;
    // Press from code (tests, keyboard): same checks as a pointer click.
    bool press();
};

class Toggle : public ComponentOf<Toggle>, public Selectable, public IPointerClickHandler {
public:
    bool isOn = true;
    Ref<GameObject> checkmark;  // shown while on
    std::vector<std::function<void(bool)>> onValueChanged;
    void setIsOn(bool on, bool notify = true);
    void OnPointerClick(PointerEventData& e) override;
    void awake() override { syncCheckmark(); }

private:
    void syncCheckmark();
};

// Single-line text entry. Clicking it gives it the keyboard focus; Enter (or
// losing focus) ends the edit and calls onEndEdit.
// Every key counts: text and Backspace presses are applied in the order
// they came, however many fall into one frame. While focused, the label
// shows the end of the text when it is wider than the label (the text
// scrolls) with a blinking caret after it. A character refused by the limit
// shows limitNotice for noticeSeconds. Control characters (a line break
// among them) and combining marks that follow no letter are not taken
// (eng::acceptsTyped).
class InputField : public ComponentOf<InputField>, public Selectable, public IPointerClickHandler {
public:
    std::string text;
    Ref<Text> textComponent;  // shows text
    size_t characterLimit = 0;  // 0 = none
    bool masked = false;        // shows a bullet per character, never the text (passwords)
    Ref<GameObject> caret;        // a thin bar; shown while focused
    Ref<GameObject> limitNotice;  // shown when the limit refused a character
    float noticeSeconds = 2.5f;
    std::vector<std::function<void(const std::string&)>> onEndEdit;
    void OnPointerClick(PointerEventData& e) override;
    void update() override;
    void onDisable() override;
    bool focused() const;
    void setText(std::string t);
    void endEdit();
    // Applies one frame's edits (Input::textEdits()) to s within the limit;
    // true when the limit refused something.
    static bool applyEdits(std::string& s, const std::vector<std::string>& edits, size_t limit);

private:
    void showText();
    double noticeUntil_ = -1;
};

// Lays out the active children left to right, centred in the object's
// rectangle. With fitWidth the object's width follows its content.
// The frame loop lays every active row out once a frame, after the late
// updates and before drawing, children's rows first; code that needs the
// places sooner calls rebuild().
class HorizontalLayout : public ComponentOf<HorizontalLayout> {
public:
    float spacing = 0;
    float paddingLeft = 0, paddingRight = 0;
    bool fitWidth = false;
    enum class Align { Left, Center, Right } align = Align::Center;
    // Immediate. A row that places more than its children (labels over
    // them, say) extends this; it runs after the children's own layouts.
    virtual void rebuild();
    // A row's work each frame is its rebuild in the layout pass: it has no
    // update() of its own.
    void update() final {}
    void lateUpdate() final {}
    bool updates() const final { return true; }
    bool lateUpdates() const final { return false; }
    bool laysOut() const final { return true; }
};

// Opacity and input switch for a subtree.
class CanvasGroup : public ComponentOf<CanvasGroup> {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};

// Named bool parameters. A slide moves the object between two local
// positions over `seconds` following one parameter.
class Animator : public ComponentOf<Animator> {
public:
    struct Slide {
        std::string param;
        Vec3 offPosition, onPosition;
        float seconds = 0.3f;
    };
    std::vector<Slide> slides;
    void setBool(const std::string& name, bool v) { params_[name] = v; }
    bool getBool(const std::string& name) const {
        auto it = params_.find(name);
        return it != params_.end() && it->second;
    }
    void update() override;
    bool frameWorkIdle() const override;  // every slide at its end

private:
    std::map<std::string, bool> params_;
};

// One-shot sound player on an object.
class AudioSource : public ComponentOf<AudioSource> {
public:
    float volume = 1;
    void PlayOneShot(const std::shared_ptr<const struct AudioClip>& clip, float volumeScale = 1.f);
};

// A particle-like effect: a burst of sprites flying out while playing.
class ParticleBurst : public ComponentOf<ParticleBurst> {
public:
    Sprite sprite;
    int count = 24;
    float speed = 400;
    void Play();
    void Stop();
    bool isPlaying() const { return playing_; }
    void update() override;
    bool frameWorkIdle() const override { return !playing_; }

private:
    bool playing_ = false;
    std::vector<Ref<GameObject>> parts_;
    std::vector<Vec3> velocity_;
};

}  // namespace eng
