// Scripted input: the parser's verdict on each kind of line, and the player
// replaying clicks, drags, keys and shots through the input queue.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/InputScript.h"
#include "engine/Object.h"
#include "engine/Time.h"
#include "engine/Ui.h"

using namespace eng;

namespace {

// One script and the verdict expected for it; errorPart has to occur somewhere in the message and
// is ignored when errorLine is 0.
struct LineCase {
    const char* text;
    int errorLine;  // 0: the script is accepted
    const char* errorPart;
};

class InputScriptParse : public ::testing::TestWithParam<LineCase> {};

TEST_P(InputScriptParse, AcceptsWellFormedStepsAndNamesTheFirstBadLine) {
    const LineCase& c = GetParam();
    auto parsed = parseInputScript(c.text);
    if (c.errorLine == 0) {
        // The text after << is evaluated only when the assertion fails, so std::get does not throw
        // for a script that was accepted.
        ASSERT_TRUE(std::holds_alternative<std::vector<ScriptStep>>(parsed)) << std::get<ScriptError>(parsed).message;
    } else {
        // Fatal, because std::get below would throw if the script had been accepted.
        ASSERT_TRUE(std::holds_alternative<ScriptError>(parsed)) << c.text;
        const auto& e = std::get<ScriptError>(parsed);
        EXPECT_EQ(e.line, c.errorLine);
        EXPECT_NE(e.message.find(c.errorPart), std::string::npos) << e.message;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, InputScriptParse,
    ::testing::Values(LineCase{"", 0, ""}, LineCase{"# only a comment\n\n", 0, ""},
                      LineCase{"AT 0 click 640 360\nAT 1.5 drag 10 20 30 40\r\nAT 2 key Escape\nAT 2 key a\n"
                               "AT 2 key \xE0\xA4\x95\nAT 3 shot out/menu.png\nAT 9 quit",
                               0, ""},
                      LineCase{"AT 1 click 640", 1, "two numbers"}, LineCase{"at 1 click 1 1", 1, "starts with AT"},
                      LineCase{"AT -1 click 1 1", 1, "time in seconds"}, LineCase{"AT nan click 1 1", 1, "time"},
                      LineCase{"AT 1 click 1281 10", 1, "outside"}, LineCase{"AT 1 drag 1 1 2", 1, "its end"},
                      LineCase{"AT 1 key Esc", 1, "Escape"}, LineCase{"AT 1 key ab", 1, "one character"},
                      LineCase{"AT 1 shot pic.jpg", 1, ".png"}, LineCase{"AT 1 jump", 1, "unknown step 'jump'"},
                      LineCase{"AT 1 click 5 5 5", 1, "unexpected text"},
                      LineCase{"AT 1 wait ScoreBoard\nAT 1 wait Panel 2.5", 0, ""},
                      LineCase{"AT 1 click 5 5 # the menu\nAT 2 key # # the hash key\nAT 3 wait A # c\nAT 3 wait A 2 #c\n"
                               "AT 4 shot a.png   # picture",
                               0, ""},
                      LineCase{"AT 1 click 5 5 x # c", 1, "unexpected text 'x # c'"},
                      LineCase{"AT 1 wait", 1, "name of an object"}, LineCase{"AT 1 wait A 0", 1, "above 0"},
                      LineCase{"AT 1 wait A soon", 1, "'soon'"}, LineCase{"AT 1 wait A 3 4", 1, "unexpected text"},
                      LineCase{"AT 2 click 1 1\n\nAT 1 click 1 1", 3, "before the previous"}));

TEST(InputScriptCoordinates, PixelsOfThePictureMapToDesignSpace) {
    // The centre of the 1280 x 720 picture is the origin and y points up, so a pixel (x, y)
    // becomes (x - 640, 360 - y).
    EXPECT_EQ(scriptToDesign({640, 360}).x, 0.f);
    EXPECT_EQ(scriptToDesign({640, 360}).y, 0.f);
    EXPECT_EQ(scriptToDesign({0, 0}).x, -640.f);
    EXPECT_EQ(scriptToDesign({0, 0}).y, 360.f);
    EXPECT_EQ(scriptToDesign({1280, 720}).y, -360.f);
}

class DragLog : public ComponentOf<DragLog>, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    int drags = 0;
    bool begun = false, ended = false;
    void OnBeginDrag(PointerEventData&) override {
        begun = true;
        // Takes the card out of hit testing once the drag has begun. The object must carry an
        // Image, as the result is used without a check.
        go().getComponent<Image>()->raycastTarget = false;
    }
    void OnDrag(PointerEventData&) override { ++drags; }
    void OnEndDrag(PointerEventData&) override { ended = true; }
};
class DropLog : public ComponentOf<DropLog>, public IDropHandler {
public:
    int drops = 0;
    void OnDrop(PointerEventData&) override { ++drops; }
};

class InputScriptReplay : public ::testing::Test {
protected:
    // The engine's state is shared by the whole program, so it is cleared before and after each
    // test.
    void SetUp() override { Engine::reset(); }
    void TearDown() override { Engine::reset(); }
    // Runs frames, replaying the script before each, as the program does.
    void run(InputScriptPlayer& p, int frames) {
        for (int i = 0; i < frames && !Engine::quitRequested(); ++i) {
            // The player is given the time the coming frame will reach, not the current one, and
            // queues its input before the frame reads it. A step due at 0.55 s is thus played just
            // before the frame that ends at 0.6 s.
            p.step(Time::realtimeSinceStartup() + dt);
            Engine::frame(dt);
        }
    }
    static std::vector<ScriptStep> steps(const char* text) {
        // Throws if the script does not parse, so a mistake in a test's own script ends that test.
        return std::get<std::vector<ScriptStep>>(parseInputScript(text));
    }
    static constexpr double dt = 0.1;
};

TEST_F(InputScriptReplay, ClicksAndDragsReachTheObjectsUnderTheirPixelsAtTheirTimes) {
    // A button at the top-left quarter of the picture, a card in the middle
    // and a drop zone to its right.
    auto* buttonObj = GameObject::create("Button");
    // This is where pixel (320, 180) of the script lands: 320 - 640 = -320 and 360 - 180 = 180.
    buttonObj->localPosition = {-320, 180, 0};
    buttonObj->size = {100, 60};
    buttonObj->addComponent<Image>();
    int clicks = 0;
    buttonObj->addComponent<Button>()->onClick.addListener([&] { ++clicks; });

    auto* card = GameObject::create("Card");
    card->size = {80, 120};
    card->addComponent<Image>();
    auto* drag = card->addComponent<DragLog>();
    auto* zone = GameObject::create("Zone");
    // The drag ends on pixel (940, 360), which is x = 300 in design space and the middle of this
    // zone.
    zone->localPosition = {300, 0, 0};
    zone->size = {200, 200};
    zone->addComponent<Image>();
    auto* drop = zone->addComponent<DropLog>();

    // No hook is needed for shots, as the script takes none.
    InputScriptPlayer player(steps("AT 0.55 click 320 180\nAT 1 drag 640 360 940 360\nAT 1 click 320 180"), nullptr);
    run(player, 5);  // up to 0.5 s
    EXPECT_EQ(clicks, 0);
    // The sixth frame reaches 0.6 s and passes the 0.55 s of the first click.
    run(player, 1);
    EXPECT_EQ(clicks, 1);
    run(player, 5);  // the drag starts at 1.0 s and moves for several frames
    EXPECT_TRUE(drag->begun);
    EXPECT_FALSE(drag->ended);
    EXPECT_EQ(clicks, 1) << "a step due during a drag waits for its end";
    // Enough further frames for a drag already under way to reach its end and drop on the zone.
    run(player, InputScriptPlayer::kDragFrames);
    EXPECT_TRUE(drag->ended);
    EXPECT_GE(drag->drags, 2);
    EXPECT_EQ(drop->drops, 1);
    // The second click was due at 1 s together with the drag and is played only now that the drag
    // is over.
    run(player, 2);
    EXPECT_EQ(clicks, 2);
    EXPECT_TRUE(player.finished());
}

TEST_F(InputScriptReplay, KeysArePressedForOneFrameAndTextIsTyped) {
    // All four steps are due at once but are spread over three frames: Escape goes down in the
    // first, is released in the second along with the typed h and Return, and Backspace follows in
    // the third.
    InputScriptPlayer player(steps("AT 0 key Escape\nAT 0 key h\nAT 0 key Return\nAT 0 key Backspace"), nullptr);
    player.step(dt);
    Engine::frame(dt);
    // Escape is reported as the back key.
    EXPECT_TRUE(Input::GetBackKeyDown());
    player.step(2 * dt);
    Engine::frame(dt);
    EXPECT_TRUE(Input::GetBackKeyUp());
    EXPECT_EQ(Input::typedText(), "h");
    EXPECT_TRUE(Input::GetKeyDown(Input::KeyEnter));
    player.step(3 * dt);
    Engine::frame(dt);
    EXPECT_TRUE(Input::GetKeyDown(Input::KeyBackspace));
}

TEST_F(InputScriptReplay, ShotsGoThroughTheHookAndFailuresAreCountedAndQuitEndsTheRun) {
    std::vector<std::string> shots;
    // The hook's result tells whether the shot succeeded; the second name returns false and must
    // be counted without stopping the script. The click at 5 s lies after the quit.
    InputScriptPlayer player(steps("AT 0.2 shot a.png\nAT 0.2 shot missing/b.png\nAT 0.4 quit\nAT 5 click 1 1"),
                             [&](const std::string& f) {
                                 shots.push_back(f);
                                 return f == "a.png";
                             });
    // Twenty frames would last 2 s, but run() stops once quit is requested, which the check for
    // less than 1 s relies on.
    run(player, 20);
    EXPECT_EQ(shots, (std::vector<std::string>{"a.png", "missing/b.png"}));
    EXPECT_EQ(player.failedShots(), 1);
    EXPECT_TRUE(Engine::quitRequested());
    EXPECT_LT(Time::realtimeSinceStartup(), 1.0);
}

TEST_F(InputScriptReplay, AWaitHoldsTheScriptUntilTheObjectShowsAndLaterTimesCountFromThen) {
    auto* board = GameObject::create("Board");
    board->setActive(false);
    auto* button = GameObject::create("Button");
    button->size = {100, 60};
    button->addComponent<Image>();
    int clicks = 0;
    button->addComponent<Button>()->onClick.addListener([&] { ++clicks; });

    // The board shows at 2.0 s; the click 0.5 s after the wait's time lands
    // 0.5 s after the board showed, not at 1.5 s.
    InputScriptPlayer player(steps("AT 1 wait Board 10\nAT 1.5 click 640 360\nAT 1.5 wait Missing 1\nAT 1.6 click 640 360"),
                             nullptr);
    // The wait begins at 1.0 s and may last 10 s, so at 2.0 s it is still holding back the click.
    run(player, 20);  // 2.0 s
    EXPECT_EQ(clicks, 0);
    board->setActive(true);
    // By the script's own times the click was due at 1.5 s, so its absence at 2.4 s shows that the
    // later times were moved.
    run(player, 4);  // 2.4 s
    EXPECT_EQ(clicks, 0);
    run(player, 2);  // 2.6 s
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(player.failedWaits(), 0);

    // A wait that runs out is counted, and the script goes on.
    run(player, 10);
    // The wait for Missing follows the click and may last 1 s, so the last click has not been
    // played at 3.6 s.
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(player.finished());
    // By 4.6 s the wait has run out and been counted, and the final click, 0.1 s after it in the
    // script, has been played.
    run(player, 10);
    EXPECT_EQ(player.failedWaits(), 1);
    EXPECT_EQ(clicks, 2);
    EXPECT_TRUE(player.finished());
}

}  // namespace
