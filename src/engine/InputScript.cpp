/*
 * Parses a text script of timed steps and replays it as input, frame by frame. parseInputScript
 * gives either the whole list in time order or the first error with its line.
 * InputScriptPlayer::step takes the current time, releases a key held since an earlier call, moves
 * a running drag on, settles a wait, and then starts the steps that are due. Steps reach the game
 * through Input's queue and take effect when Input::processFrame next runs.
 */
#include "engine/InputScript.h"

#include <cerrno>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Object.h"

namespace eng {

namespace {

// Script points are checked against this size, and scriptToDesign centres them with it.
constexpr float kDesignW = 1280.f, kDesignH = 720.f;

// Carriage returns count as blanks, so scripts with Windows line endings parse alike. The result
// is a view into the caller's text, not a copy.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Splits off the first blank-separated word of s.
std::string_view nextWord(std::string_view& s) {
    s = trim(s);
    size_t end = 0;
    while (end < s.size() && s[end] != ' ' && s[end] != '\t') ++end;
    std::string_view w = s.substr(0, end);
    s.remove_prefix(end);
    // Trimming the remainder too lets callers use empty() to ask whether another word follows. "AT
    // 2.5 click" returns "AT" and leaves "2.5 click".
    s = trim(s);
    return w;
}

bool toNumber(std::string_view w, double& out) {
    if (w.empty()) return false;
    std::string s(w);
    // strtod sets errno on a range error but does not clear it on success, so an old value would
    // spoil the test below.
    errno = 0;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    // The whole word must be used up, which rejects "2.5s". strtod also accepts "inf" and "nan",
    // hence isfinite.
    return errno == 0 && end == s.c_str() + s.size() && std::isfinite(out);
}

// True when s is exactly one well-formed, printable UTF-8 code point.
bool isOneCodePoint(std::string_view s) {
    if (s.empty()) return false;
    auto b = static_cast<unsigned char>(s[0]);
    // The lead byte tells the length: 0xC3 shifted right by 5 is 6, so two bytes are expected. A
    // continuation byte in first place gives 0 and is refused.
    size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || s.size() != n) return false;
    for (size_t i = 1; i < n; ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return false;
    // Turns away ASCII control characters; the lead byte of a longer sequence is above 0x7F and
    // passes.
    return b >= 0x20 && b != 0x7F;
}

// Matched exactly, case included. start() tells these names apart again, so a name added here
// needs a branch there, or it would be typed as text.
const char* const kKeyNames[] = {"Escape", "Return", "Backspace", "Space"};

// Reads "X Y" as a point of the design picture; "" or the error.
std::string readPoint(std::string_view& rest, Vec2& p) {
    double x = 0, y = 0;
    std::string_view wx = nextWord(rest), wy = nextWord(rest);
    if (!toNumber(wx, x) || !toNumber(wy, y)) return "expected two numbers X Y";
    // The edges belong to the picture: 1280 720 is accepted.
    if (x < 0 || x > kDesignW || y < 0 || y > kDesignH)
        return "the point " + std::string(wx) + " " + std::string(wy) + " lies outside the 1280x720 picture";
    p = {static_cast<float>(x), static_cast<float>(y)};
    return {};
}

std::string parseLine(std::string_view line, ScriptStep& step) {
    std::string_view rest = line;
    if (nextWord(rest) != "AT") return "a step starts with AT (e.g. 'AT 2.5 click 640 360')";
    std::string_view when = nextWord(rest);
    if (!toNumber(when, step.at) || step.at < 0) return "AT needs a time in seconds (0 or more), not '" + std::string(when) + "'";
    std::string_view verb = nextWord(rest);
    if (verb == "click") {
        step.kind = ScriptStep::Kind::Click;
        if (std::string e = readPoint(rest, step.from); !e.empty()) return "click: " + e;
    } else if (verb == "drag") {
        step.kind = ScriptStep::Kind::Drag;
        if (std::string e = readPoint(rest, step.from); !e.empty()) return "drag: " + e + " for its start";
        if (std::string e = readPoint(rest, step.to); !e.empty()) return "drag: " + e + " for its end";
    } else if (verb == "key") {
        step.kind = ScriptStep::Kind::Key;
        step.text = std::string(nextWord(rest));
        bool named = false;
        for (const char* k : kKeyNames) named = named || step.text == k;
        // The word is taken before comments are looked for, so "key #" presses the character '#'.
        if (!named && !isOneCodePoint(step.text))
            return "key needs Escape, Return, Backspace, Space or one character, not '" + step.text + "'";
    } else if (verb == "shot") {
        step.kind = ScriptStep::Kind::Shot;
        // A file name may contain blanks, so it runs to the end of the line or to a blank followed
        // by '#'. "my shot.png # title" gives "my shot.png", while "a#1.png" stays whole.
        const size_t comment = rest.find(" #");
        step.text = std::string(trim(rest.substr(0, comment)));
        rest = comment == std::string_view::npos ? std::string_view{} : rest.substr(comment);
        // Five characters mean at least one before ".png"; testing the size first also keeps
        // size() - 4 from wrapping below zero.
        if (step.text.size() < 5 || step.text.compare(step.text.size() - 4, 4, ".png") != 0)
            return "shot needs a picture file ending in .png";
    } else if (verb == "wait") {
        step.kind = ScriptStep::Kind::Wait;
        step.text = std::string(nextWord(rest));
        if (step.text.empty()) return "wait needs the name of an object";
        step.limit = InputScriptPlayer::kDefaultWaitLimit;
        // The limit is optional, and a '#' here already starts the comment.
        if (!rest.empty() && rest.front() != '#') {
            std::string_view w = nextWord(rest);
            if (!toNumber(w, step.limit) || step.limit <= 0)
                return "wait: the limit must be a number of seconds above 0, not '" + std::string(w) + "'";
        }
    } else if (verb == "quit") {
        step.kind = ScriptStep::Kind::Quit;
    } else {
        return "unknown step '" + std::string(verb) + "' (click, drag, key, shot, wait or quit)";
    }
    rest = trim(rest);
    if (!rest.empty() && rest.front() != '#')  // a '#' after the step starts a comment
        return "unexpected text '" + std::string(rest) + "' at the end of the line";
    return {};
}

}  // namespace

std::variant<std::vector<ScriptStep>, ScriptError> parseInputScript(std::string_view text) {
    std::vector<ScriptStep> steps;
    int lineNo = 0;
    while (!text.empty() || lineNo == 0) {
        size_t nl = text.find('\n');
        std::string_view line = trim(text.substr(0, nl));
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        ++lineNo;
        if (line.empty() || line.front() == '#') {
            if (text.empty()) break;
            continue;
        }
        ScriptStep step;
        step.line = lineNo;
        if (std::string err = parseLine(line, step); !err.empty()) return ScriptError{lineNo, err};
        // Equal times are allowed and run in written order. The player looks only at the next
        // step, so a step out of order would be held up by the one before it.
        if (!steps.empty() && step.at < steps.back().at) {
            std::ostringstream m;
            m << "the time " << step.at << " is before the previous step's " << steps.back().at;
            return ScriptError{lineNo, m.str()};
        }
        steps.push_back(std::move(step));
    }
    return steps;
}

// Moves the origin from the top left corner to the centre and turns y upwards: (0, 0) becomes
// (-640, 360) and (640, 360) becomes (0, 0).
Vec2 scriptToDesign(Vec2 p) { return {p.x - kDesignW * 0.5f, kDesignH * 0.5f - p.y}; }

InputScriptPlayer::InputScriptPlayer(std::vector<ScriptStep> steps, ShotHook shot)
    : steps_(std::move(steps)), shot_(std::move(shot)) {}

void InputScriptPlayer::report(const std::string& line) const {
    if (onReport)
        onReport(line);
    else
        Log::info("Input script " + line);
}

void InputScriptPlayer::step(double now) {
    // Releases the key pressed by an earlier call. There is no return, so steps that are due may
    // still start in this frame.
    if (keyHeld_) {
        keyHeld_ = false;
        if (heldKey_ == "Escape")
            Input::pushBackKey(false);
        else if (heldKey_ == "Return")
            Input::pushKey(Input::KeyEnter, false);
        else if (heldKey_ == "Backspace")
            Input::pushKey(Input::KeyBackspace, false);
    }
    // dragFrame_ is -1 when no drag runs, 0 once the press is queued, and then counts up to
    // kDragFrames. t is the share of the way covered.
    if (dragFrame_ >= 0) {
        ++dragFrame_;
        float t = static_cast<float>(dragFrame_) / kDragFrames;
        Vec2 p = dragFrom_ + (dragTo_ - dragFrom_) * t;
        if (dragFrame_ < kDragFrames) {
            Input::pushPointer(PointerAction::Move, p);
        } else {
            // The last frame uses the end point itself rather than the interpolated one, so
            // rounding cannot shift the place of the drop.
            Input::pushPointer(PointerAction::Move, dragTo_);
            Input::pushPointer(PointerAction::Up, dragTo_);
            dragFrame_ = -1;
        }
        return;
    }
    if (waiting_) {
        // Time since the wait was due, counted on the shifted clock, not since the frame that
        // noticed it.
        const double held = now - (wait_->at + shift_);
        const bool shown = GameObject::find(wait_->text) != nullptr;
        if (!shown && held < wait_->limit) return;
        if (!shown) {
            // A wait that runs out does not stop the script: it is counted and reported, and the
            // later steps still run.
            ++failedWaits_;
            report("line " + std::to_string(wait_->line) + ": '" + wait_->text + "' did not show within " +
                   std::to_string(static_cast<int>(wait_->limit)) + " s");
        } else {
            char at[32];
            std::snprintf(at, sizeof at, "%.1f", now);
            report("line " + std::to_string(wait_->line) + ": '" + wait_->text + "' showed at " + at + " s");
        }
        // Later steps move back by the time spent waiting. A wait due at 5 that ends at 7.5 makes
        // shift_ 2.5, so a step AT 6 runs at 8.5.
        shift_ += std::max(0.0, held);
        waiting_ = false;
    }
    // A key press and its release need frames of their own, and so does a
    // drag: each such step ends this frame's replay, and a wait holds it.
    while (next_ < steps_.size() && steps_[next_].at + shift_ <= now + 1e-9) {
        const ScriptStep& s = steps_[next_++];
        if (s.kind == ScriptStep::Kind::Wait) {
            waiting_ = true;
            // Points into steps_, so that vector must not be changed while a wait is running.
            wait_ = &s;
            if (GameObject::find(s.text)) {
                // Already there: no hold at all.
                waiting_ = false;
                continue;
            }
            break;
        }
        start(s);
        // Clicks, shots and typed characters do not stop the loop, so several of them that are due
        // run in the same frame.
        if (dragFrame_ >= 0 || keyHeld_ || s.kind == ScriptStep::Kind::Quit) break;
    }
}

void InputScriptPlayer::start(const ScriptStep& s) {
    switch (s.kind) {
        case ScriptStep::Kind::Click: {
            Vec2 p = scriptToDesign(s.from);
            // The three entries are handled in one processFrame, in this order. Handlers get a
            // full click, but pointerHeld() is false again once that call returns.
            Input::pushPointer(PointerAction::Move, p);
            Input::pushPointer(PointerAction::Down, p);
            Input::pushPointer(PointerAction::Up, p);
            break;
        }
        case ScriptStep::Kind::Drag:
            dragFrom_ = scriptToDesign(s.from);
            dragTo_ = scriptToDesign(s.to);
            Input::pushPointer(PointerAction::Move, dragFrom_);
            Input::pushPointer(PointerAction::Down, dragFrom_);
            // Marks the drag as pressed; movement begins with the next call of step().
            dragFrame_ = 0;
            break;
        case ScriptStep::Kind::Key:
            if (s.text == "Escape") {
                Input::pushBackKey(true);
            } else if (s.text == "Return") {
                Input::pushKey(Input::KeyEnter, true);
            } else if (s.text == "Backspace") {
                Input::pushKey(Input::KeyBackspace, true);
            } else {
                Input::pushText(s.text == "Space" ? std::string(" ") : s.text);
                // Text has no release, so this leaves the switch before keyHeld_ is set.
                break;
            }
            keyHeld_ = true;
            heldKey_ = s.text;
            break;
        case ScriptStep::Kind::Shot:
            // Runs at once, while clicks started earlier in the same step() call still wait in
            // Input's queue. A player without a hook counts the shot as failed.
            if (!shot_ || !shot_(s.text)) {
                ++failedShots_;
                report("line " + std::to_string(s.line) + ": the picture '" + s.text + "' could not be saved");
            }
            break;
        case ScriptStep::Kind::Quit:
            Engine::quit();
            break;
        // step() handles waits itself and does not pass them here.
        case ScriptStep::Kind::Wait:
            break;
    }
}

}  // namespace eng
