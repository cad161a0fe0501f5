/*
 * Gives the interface components their behaviour: what a click does, what changes each frame and
 * how text is fitted to its space. Clicks pass the isInteractable() test before they act. Text
 * widths come from TextMetrics::width(), on which label fitting, FitToText and the scrolling of
 * InputField all rest. InputField pulls its edits from Input in update() and redraws its label
 * through showText(), which asks Input whether the field has the focus. The sound history belongs
 * to the current world.
 */
#include "engine/Ui.h"

#include <algorithm>
#include <cmath>

#include "engine/Audio.h"
#include "engine/Input.h"
#include "engine/Random.h"
#include "engine/Required.h"
#include "engine/Threads.h"
#include "engine/Time.h"
#include "engine/UserText.h"
#include "engine/World.h"

namespace eng {

namespace {
// The world's record of the clips asked for.
struct AudioHistory {
    std::vector<std::string> names;
};
std::vector<std::string>& played() { return World::current().get<AudioHistory>().names; }
}  // namespace

const std::vector<std::string>& Audio::history() { return played(); }
void Audio::clearHistory() { played().clear(); }

void Audio::play(const AudioClipPtr& clip, float volume) {
    if (!clip) return;
    std::vector<std::string>& history = played();
    // Trimmed in blocks, so that most calls erase nothing: at 4097 names the oldest 2048 go, and
    // with the new one 2050 remain.
    if (history.size() > 4096) history.erase(history.begin(), history.begin() + 2048);
    history.push_back(clip->name);
    if (backend_) backend_->play(clip, volume);
}

float TextMetrics::width(const std::string& text, FontFace font, int fontSize, bool rich) {
    if (text.empty() || fontSize <= 0) return 0;
    if (measurer_) return measurer_(text, font, fontSize, rich);
    // An estimate: code points (combining marks included) at 0.55 em.
    const std::string plain = rich ? plainText(text) : text;
    // UTF-8 continuation bytes (10xxxxxx) are skipped, so each code point counts once: 10 of them
    // at size 20 give 10 * 20 * 0.55 = 110.
    size_t points = 0;
    for (unsigned char c : plain)
        if ((c & 0xC0) != 0x80) ++points;
    return static_cast<float>(points) * static_cast<float>(fontSize) * 0.55f;
}

TextMetrics::Fitted TextMetrics::fit(const Text& t, float maxWidth) {
    Fitted out{t.text, t.fontSize};
    if (t.minFontSize <= 0 || t.wrap || t.text.empty() || width(t.text, t.font, t.fontSize, t.richText) <= maxWidth)
        return out;
    // A minFontSize above fontSize never enlarges the label: with 30 and 20, smallest is 20, the
    // loop below does not run and the text is cut at its own size.
    const int smallest = std::min(t.minFontSize, t.fontSize);
    for (int size = t.fontSize - 1; size >= smallest; --size) {
        if (width(t.text, t.font, size, t.richText) <= maxWidth) {
            out.fontSize = size;
            return out;
        }
    }
    out.fontSize = smallest;
    // Cut at code points: the longest start that fits with the ellipsis.
    const std::string plain = t.richText ? plainText(t.text) : t.text;
    std::vector<size_t> cuts;  // byte offsets of the code points
    for (size_t i = 0; i < plain.size(); ++i)
        if ((static_cast<unsigned char>(plain[i]) & 0xC0) != 0x80) cuts.push_back(i);
    auto prefix = [&](size_t k) { return plain.substr(0, k < cuts.size() ? cuts[k] : plain.size()) + "\xE2\x80\xA6"; };
    // Binary search, which relies on a longer start being no narrower. With 5 characters of 5.5
    // units each, an ellipsis as wide and maxWidth 20: mid 3 needs 22, so hi = 2; mid 1 needs 11,
    // so lo = 1; mid 2 needs 16.5, so lo = 2. Zero is never measured: if nothing fits, the
    // ellipsis alone is returned.
    size_t lo = 0, hi = cuts.size();  // the first lo characters fit; more than hi do not
    while (lo < hi) {
        // Rounded up, because with hi == lo + 1 a mid rounded down would equal lo and the loop
        // would never end.
        const size_t mid = (lo + hi + 1) / 2;
        if (width(prefix(mid), t.font, smallest, false) <= maxWidth)
            lo = mid;
        else
            hi = mid - 1;
    }
    // A rich label that is cut comes back without its tags, since the search ran on the plain
    // text; one that only shrank keeps them.
    out.text = prefix(lo);
    return out;
}

void FitToText::fit() {
    Text* t = caption.get();
    if (!t) return;
    // Only the caption's text, font and size are compared. A new padding, minWidth or maxWidth
    // takes effect with the next change of one of these. frameWorkIdle() makes the same comparison
    // and must stay in step.
    if (t->text == fittedText_ && t->font == fittedFont_ && t->fontSize == fittedSize_) return;
    fittedText_ = t->text;
    fittedFont_ = t->font;
    fittedSize_ = t->fontSize;
    // A caption 87.2 wide with padding 12 gives 88 + 24 = 112. std::clamp requires minWidth <=
    // maxWidth.
    const float w = std::clamp(std::ceil(TextMetrics::width(*t)) + 2 * padding, minWidth, maxWidth);
    if (w == go().size.x) return;
    go().size.x = w;
    t->go().size.x = std::max(w - 2 * padding, 1.f);
    if (redraw)
        if (auto* img = go().getComponent<Image>()) img->sprite = redraw(go().size);
}

bool FitToText::frameWorkIdle() const {
    const Text* t = caption.get();
    return !t || (t->text == fittedText_ && t->font == fittedFont_ && t->fontSize == fittedSize_);
}

std::string plainText(const std::string& rich) {
    std::string out;
    out.reserve(rich.size());
    for (size_t i = 0; i < rich.size(); ++i) {
        if (rich[i] == '<') {
            // A '<' with no '>' after it, or with an unknown tag, is ordinary text: "<b>5</b> < 7"
            // becomes "5 < 7".
            size_t close = rich.find('>', i);
            std::string tag = close == std::string::npos ? "" : rich.substr(i + 1, close - i - 1);
            bool known = tag == "b" || tag == "/b" || tag == "/color" || tag == "/coloe" || tag.rfind("color=", 0) == 0 ||
                         tag == "i" || tag == "/i";
            if (known) {
                i = close;
                continue;
            }
        }
        out += rich[i];
    }
    return out;
}

bool Selectable::isInteractable(const Component& self) const {
    if (!interactable) return false;
    // The walk starts at the component's own object, so a CanvasGroup beside it counts too; a
    // disabled group is ignored.
    for (GameObject* g = self.gameObject(); g; g = g->parent())
        if (auto* cg = g->getComponent<CanvasGroup>(); cg && cg->enabled() && !cg->interactable) return false;
    return true;
}

bool Button::press() {
    if (!isActiveAndEnabled() || !isInteractable(*this)) return false;
    onClick.raise();
    return true;
}

void Button::OnPointerClick(PointerEventData&) { press(); }

void Toggle::setIsOn(bool on, bool notify) {
    // Setting the present value again neither notifies nor touches the checkmark; awake() brings
    // the checkmark in line with the initial value.
    if (isOn == on) return;
    isOn = on;
    syncCheckmark();
    if (notify) {
        // Called from a copy, because a callback that adds or removes listeners would invalidate
        // the loop over the member. isOn is read anew for each call, so after a callback flips the
        // toggle the later ones get the new value.
        auto fns = onValueChanged;
        for (auto& f : fns) f(isOn);
    }
}

void Toggle::syncCheckmark() {
    if (auto* c = checkmark.get()) c->setActive(isOn);
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (isActiveAndEnabled() && isInteractable(*this)) setIsOn(!isOn);
}

bool InputField::focused() const { return Input::focusedInput() == this; }

void InputField::setText(std::string t) {
    text = std::move(t);
    showText();
}

void InputField::showText() {
    Text* tc = textComponent.get();
    if (!tc) return;
    const bool editing = focused();
    std::string shown = masked ? std::string() : text;
    if (masked)
        for (unsigned char c : text)
            if ((c & 0xC0) != 0x80) shown += "\u2022";  // one bullet per code point
    // While editing, 6 units are held back for the caret, which stands 2 units after the text.
    const float room = tc->go().size.x - (editing ? 6.f : 0.f);
    if (editing) {
        // Scrolled to the end: the first characters go until the rest fits.
        size_t start = 0;
        // Drops one whole code point at a time and measures again, so the cut never falls inside a
        // UTF-8 sequence.
        while (start < shown.size() && TextMetrics::width(shown.substr(start), tc->font, tc->fontSize, false) > room) {
            ++start;
            while (start < shown.size() && (static_cast<unsigned char>(shown[start]) & 0xC0) == 0x80) ++start;
        }
        shown = shown.substr(start);
    }
    tc->text = shown;
    tc->richText = false;  // a name is shown as typed
    if (GameObject* c = caret.get()) {
        c->setActive(editing);
        if (editing) {
            const float w = TextMetrics::width(shown, tc->font, tc->fontSize, false);
            // The position is the label's centre, so half the width leads to its left edge. A
            // label at x = 10, 100 wide, with 30 units of text puts the caret at -40 + 30 + 2 =
            // -8.
            const float left = tc->go().localPosition.x - tc->go().size.x / 2;
            c->localPosition = {left + w + 2, tc->go().localPosition.y, c->localPosition.z};
            c->size.y = static_cast<float>(tc->fontSize) * 1.1f;
        }
    }
}

void InputField::OnPointerClick(PointerEventData&) {
    if (isActiveAndEnabled() && isInteractable(*this)) Input::setFocusedInput(this);
}

void InputField::endEdit() {
    if (!focused()) return;
    // The focus has to go before showText(), which would otherwise draw the scrolled text and the
    // caret again.
    Input::setFocusedInput(nullptr);
    showText();  // the whole text again, no caret
    auto fns = onEndEdit;
    for (auto& f : fns) f(text);
}

void InputField::onDisable() {
    if (focused()) Input::setFocusedInput(nullptr);
    if (GameObject* n = limitNotice.get()) n->setActive(false);
}

namespace {
// Removes the last UTF-8 code point.
void popCodePoint(std::string& s) {
    // Bytes are popped until the leading one is gone: for C3 A9, first A9, then C3 ends the loop.
    // A combining mark is a code point of its own, so it goes without its letter.
    while (!s.empty()) {
        unsigned char c = static_cast<unsigned char>(s.back());
        s.pop_back();
        if ((c & 0xC0) != 0x80) break;
    }
}
size_t codePoints(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}
}  // namespace

bool InputField::applyEdits(std::string& s, const std::vector<std::string>& edits, size_t limit) {
    bool refused = false;
    for (const std::string& e : edits) {
        // An empty entry stands for one Backspace.
        if (e.empty()) {
            popCodePoint(s);
            continue;
        }
        // Control characters, marks that follow no letter and broken UTF-8
        // are never taken; what is left counts against the limit.
        for (size_t i = 0; i < e.size();) {
            size_t n = 1;
            while (i + n < e.size() && (static_cast<unsigned char>(e[i + n]) & 0xC0) == 0x80) ++n;
            const std::string one = e.substr(i, n);
            i += n;
            // Judged against s as built so far, so a mark may follow a letter taken from the same
            // entry.
            if (!acceptsTyped(s, one)) continue;
            if (limit && codePoints(s) >= limit) {
                refused = true;
                // Only the rest of this entry is dropped; later edits still apply. With limit 3,
                // "ab" and the edits "cd", "", "e": c is taken, d refused, the Backspace removes c
                // and e fits, giving "abe" and true.
                break;
            }
            s += one;
        }
    }
    return refused;
}

// The notice is timed before the focus test, so it also expires after the field has lost the
// focus.
void InputField::update() {
    if (GameObject* n = limitNotice.get(); n && n->activeSelf() && Time::realtimeSinceStartup() >= noticeUntil_)
        n->setActive(false);
    if (!focused()) {
        // A caret still shown without the focus means the focus was taken elsewhere; showText()
        // hides it and undoes the scrolling.
        if (GameObject* c = caret.get(); c && c->activeSelf()) showText();
        return;
    }
    // Edits go to a copy, so the label is rebuilt only when the text really changed.
    std::string t = text;
    if (applyEdits(t, Input::textEdits(), characterLimit)) {
        noticeUntil_ = Time::realtimeSinceStartup() + noticeSeconds;
        if (GameObject* n = limitNotice.get()) n->setActive(true);
    }
    if (t != text) setText(t);
    // The caret blinks twice a second; it appears with the focus.
    if (GameObject* c = caret.get()) {
        if (!c->activeSelf()) showText();
        // Real time keeps the caret blinking while game time is paused; it is lit for the first
        // 0.6 s of each second.
        if (auto* img = c->getComponent<Image>())
            img->color.a = std::fmod(Time::realtimeSinceStartup(), 1.0) < 0.6 ? 1.f : 0.f;
    }
    // Checked after the edits, so characters typed in the same frame as Enter reach onEndEdit.
    if (Input::GetKeyDown(Input::KeyEnter)) endEdit();
}

void HorizontalLayout::rebuild() {
    GameObject& g = go();
    // Two passes over the children instead of a list of the laid-out ones:
    // a rebuild then allocates nothing.
    auto laidOut = [](const GameObject& ch) { return ch.activeSelf() && !ch.ignoreLayout && !ch.destroyed(); };
    float total = paddingLeft + paddingRight;
    bool first = true;
    for (const auto& ch : g.children()) {
        if (!laidOut(*ch)) continue;
        if (!first) total += spacing;
        first = false;
        total += ch->size.x * ch->localScale.x;
    }
    // The width is settled before the start is computed from it; once it equals total, all three
    // alignments give the same start.
    if (fitWidth) g.size.x = std::max(total, 0.f);
    float x;
    // Each start is the left edge of the first child. Width 200, paddings 10, children 50 and 30,
    // spacing 5: total is 105, so Left starts at -90, Right at 5 (ending at 90, its padding from
    // the edge) and Center at -42.5.
    switch (align) {
        case Align::Left: x = -g.size.x / 2 + paddingLeft; break;
        case Align::Right: x = g.size.x / 2 - total + paddingLeft; break;
        default: x = -total / 2 + paddingLeft; break;
    }
    for (const auto& ch : g.children()) {
        if (!laidOut(*ch)) continue;
        GameObject* k = ch.get();
        float w = k->size.x * k->localScale.x;
        // Positions are centres, hence half the scaled width.
        k->localPosition.x = x + w / 2;
        k->localPosition.y = 0;
        x += w + spacing;
    }
}

void Animator::update() {
    float dt = Time::deltaTime();
    for (auto& s : slides) {
        Vec3 target = getBool(s.param) ? s.onPosition : s.offPosition;
        Vec3 cur = go().localPosition;
        Vec3 diff = target - cur;
        float dist = diff.length();
        // The speed comes from the full distance, so a slide reversed halfway needs only half the
        // time back. 300 units in 0.3 s is 1000 a second, or 16 in a 0.016 s frame. The lower
        // bound keeps seconds = 0 from dividing by zero.
        float speed = Vec3::distance(s.onPosition, s.offPosition) / std::max(s.seconds, 0.001f);
        float step = speed * dt;
        // The last step assigns the target itself, not a computed point near it, because
        // frameWorkIdle() compares the coordinates exactly.
        go().localPosition = dist <= step || dist < 1e-3f ? target : cur + diff * (step / dist);
    }
}

bool Animator::frameWorkIdle() const {
    const Vec3 cur = go().localPosition;
    for (const auto& s : slides) {
        const Vec3 target = getBool(s.param) ? s.onPosition : s.offPosition;
        if (cur.x != target.x || cur.y != target.y || cur.z != target.z) return false;
    }
    return true;
}

void AudioSource::PlayOneShot(const std::shared_ptr<const AudioClip>& clip, float volumeScale) {
    Audio::play(clip, volume * volumeScale);
}

void ParticleBurst::Play() {
    // Playing again starts over: the particles of the previous burst are destroyed first.
    Stop();
    playing_ = true;
    for (int i = 0; i < count; ++i) {
        GameObject* p = GameObject::create("Particle", gameObject());
        auto* img = p->addComponent<Image>();
        img->sprite = sprite;
        img->raycastTarget = false;
        p->size = {40, 40};
        float a = Random::rangeF(0, 2 * kPi);
        float v = speed * Random::rangeF(0.4f, 1.f);
        // A random direction at 40 to 100 % of speed, plus an upward push. With speed 400 that is
        // 160 to 400 outward and 120 up.
        velocity_.push_back({std::cos(a) * v, std::sin(a) * v + speed * 0.3f, 0});
        parts_.emplace_back(p);
    }
}

void ParticleBurst::Stop() {
    playing_ = false;
    for (auto& p : parts_)
        if (GameObject* g = p.get()) GameObject::destroy(g);
    parts_.clear();
    velocity_.clear();
}

void ParticleBurst::update() {
    if (!playing_) return;
    float dt = Time::deltaTime();
    for (size_t i = 0; i < parts_.size(); ++i) {
        GameObject* g = parts_[i].get();
        // A vanished particle is skipped, not erased, because parts_ and velocity_ are matched by
        // index.
        if (!g) continue;
        // Gravity in units per second squared: an upward push of 120 is used up after 0.2 s.
        velocity_[i].y -= 600 * dt;
        g->localPosition = g->localPosition + velocity_[i] * dt;
        g->localRotation = g->localRotation * Quat::axisAngle({0, 0, 1}, 180 * dt);
    }
}

void Button::requiredReferences(RequiredRefs& r) { r("onClick", onClick); }

// Walks the scene as it stands at the call; images added later are not covered.
void drawShownPicturesAhead() {
    // Without threads std::async would wait for ever; the pictures are then
    // drawn when first shown.
    if (!threadsAvailable()) return;
    for (const GameObject* root : detail::rootsInDrawOrder())
        for (const Image* im : root->getComponentsInChildren<Image>())
            if (im->enabled() && im->sprite) im->sprite->drawAhead();
}

}  // namespace eng
