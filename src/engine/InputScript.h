#pragma once
// Scripted input: a text file of timed steps replayed through the same input
// queue as the mouse and the keyboard, for driving the game from outside.
//
// One step per line; blank lines and lines starting with '#' are ignored,
// and so is a '#' after a step and what follows it (a comment):
//
//   AT SECONDS click X Y
//   AT SECONDS drag X1 Y1 X2 Y2
//   AT SECONDS key NAME          NAME: Escape, Return, Backspace or one character
//   AT SECONDS shot FILE.png     a picture of the frame as it stands
//   AT SECONDS wait NAME [LIMIT] hold until an object NAME is shown
//   AT SECONDS quit              end the program
//
// SECONDS count the engine's unscaled time from the start (a paused game
// still advances it; headless runs advance it by the fixed step). X and Y are
// pixels of the 1280x720 design picture, origin at its top-left corner, y
// down: the coordinates of a screenshot.
//
// Contract:
// - parseInputScript() is a pure function of the text: it accepts the whole
//   script or names the first malformed line (1-based) and why. Times must
//   not decrease from one step to the next.
// - A click is a press and a release in one frame. A drag presses at its
//   start, moves in even steps over the following frames (kDragFrames) and
//   releases at its end, so drag thresholds and drop targets see a real drag.
//   A key is pressed in one frame and released in the next.
// - InputScriptPlayer::step() pushes every step that is due, in order, and
//   is called once a frame before the input queue is processed. A step that
//   falls due while a drag is still moving waits for the drag to end.
// - A shot is taken through the hook given to the player; a failed shot is
//   counted (failedShots()) and logged, and the script goes on.
// - A wait holds the script from its time until an active scene object of
//   that name exists (checked once a frame), at most LIMIT seconds (default
//   60). The time it held is added to every later step, so the times after a
//   wait count from the moment the object showed, as if it had shown at the
//   wait's own time. A wait that runs out is counted (failedWaits()) and
//   logged, and the script goes on.
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/Math.h"

namespace eng {

struct ScriptStep {
    enum class Kind { Click, Drag, Key, Shot, Wait, Quit };
    double at = 0;
    Kind kind = Kind::Click;
    Vec2 from, to;     // pixels, top-left origin (to: drags only)
    std::string text;  // key name, picture file or object name
    double limit = 0;  // waits: longest hold in seconds
    int line = 0;
};

struct ScriptError {
    int line = 0;
    std::string message;
};

std::variant<std::vector<ScriptStep>, ScriptError> parseInputScript(std::string_view text);

// Pixels of the 1280x720 design picture (top-left origin, y down) to design
// space (origin at the centre, y up).
Vec2 scriptToDesign(Vec2 pixel);

class InputScriptPlayer {
public:
    static constexpr int kDragFrames = 6;

    using ShotHook = std::function<bool(const std::string& file)>;
    InputScriptPlayer(std::vector<ScriptStep> steps, ShotHook shot);

    // Pushes the input that is due at `now` (unscaled seconds since start).
    void step(double now);

    static constexpr double kDefaultWaitLimit = 60;

    // Where the player's own lines go (a wait's outcome, a failed shot);
    // the log when unset.
    std::function<void(const std::string&)> onReport;

    bool finished() const { return next_ >= steps_.size() && dragFrame_ < 0 && !keyHeld_ && !waiting_; }
    int failedShots() const { return failedShots_; }
    int failedWaits() const { return failedWaits_; }

private:
    void start(const ScriptStep& s);
    void report(const std::string& line) const;

    std::vector<ScriptStep> steps_;
    ShotHook shot_;
    size_t next_ = 0;
    int dragFrame_ = -1;  // frame of the running drag, -1 when none
    Vec2 dragFrom_, dragTo_;
    bool keyHeld_ = false;
    std::string heldKey_;
    int failedShots_ = 0;
    bool waiting_ = false;
    const ScriptStep* wait_ = nullptr;
    double shift_ = 0;  // seconds held by earlier waits
    int failedWaits_ = 0;
};

}  // namespace eng
