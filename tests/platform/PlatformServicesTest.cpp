// Toasts, the gallery picker, the share sheet, local notifications, the
// daily-reward timer and the store links.
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/Links.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Time.h"
#include "engine/Ui.h"
#include "platform/DailyRewardTimer.h"
#include "platform/GalleryPicker.h"
#include "platform/Notifications.h"
#include "platform/PlatformTestSupport.h"
#include "platform/ShareSheet.h"
#include "platform/StoreLinks.h"
#include "platform/Toast.h"

using eng::GameObject;

namespace {

using Services = platformtest::PlatformTest;

// ---- toasts ----

int toastStrips() {
    // Counts the strips by name among the children of the overlay root. One marked destroyed can
    // still be in the list of children, so it is left out.
    int n = 0;
    GameObject* root = platform::overlayRoot();
    for (int i = 0; i < root->childCount(); ++i)
        if (root->child(i)->name == "Toast" && !root->child(i)->destroyed()) ++n;
    return n;
}

TEST_F(Services, ToastsAreRecordedShownNearTheBottomAndGoAfterTheirTime) {
    platform::showToast("Showing Video...");
    EXPECT_EQ(platform::toast().history(), std::vector<std::string>{"Showing Video..."});
    // The strip is there as soon as the call returns, with no frame in between.
    ASSERT_EQ(toastStrips(), 1);
    GameObject* strip = platform::overlayRoot()->findChild("Toast");
    EXPECT_LT(strip->position().y, 0);
    EXPECT_EQ(strip->findChild("Text")->getComponent<eng::Text>()->text, "Showing Video...");

    // The first strip lives from 0 to 2 s and the second from 1 to 3 s. The checks fall at 1.1 s
    // (both up), 2.1 s (only the second) and 3.2 s (none).
    run(1);
    platform::showToast("Second");  // a separate strip, above the first
    run(0.1);
    ASSERT_EQ(toastStrips(), 2);
    run(1);  // the first one's two seconds are up
    EXPECT_EQ(toastStrips(), 1);
    EXPECT_EQ(platform::overlayRoot()->findChild("Toast")->findChild("Text")->getComponent<eng::Text>()->text,
              "Second");
    run(1.1);
    EXPECT_EQ(toastStrips(), 0);
    // The history keeps messages whose strips are gone.
    EXPECT_EQ(platform::toast().history().size(), 2u);
}

TEST_F(Services, AMessageAlreadyOnScreenIsNotStackedAgain) {
    // The menu's back key says "click again" on every press: the second press
    // opens the exit panel, and a second strip would sit over its buttons.
    platform::showToast("Click Again To Exit Within 3 seconds");
    // The repeat comes at 1.5 s and moves the end of the strip from 2 s to 3.5 s, so it is still
    // up at 3.1 s. The other message then starts at 3.1 s and ends at 5.1 s, and the last count,
    // at 5.3 s, finds neither.
    run(1.5);
    platform::showToast("Click Again To Exit Within 3 seconds");
    run(0.1);
    EXPECT_EQ(toastStrips(), 1);
    EXPECT_EQ(platform::toast().history().size(), 2u) << "both calls are recorded";
    run(1.5);  // past the first one's time: the strip stays for the second call's
    EXPECT_EQ(toastStrips(), 1);
    platform::showToast("Something else");
    run(0.1);
    EXPECT_EQ(toastStrips(), 2) << "other messages still stack";
    run(2.1);
    EXPECT_EQ(toastStrips(), 0);
    platform::showToast("Click Again To Exit Within 3 seconds");  // gone, so shown again
    run(0.1);
    EXPECT_EQ(toastStrips(), 1);
}

TEST_F(Services, ToastsRunOutWhileTheGameIsPausedAndUseTheRightScript) {
    eng::Time::setTimeScale(0);
    platform::showToast("इनाम मिल गया!", platform::ToastLength::Long);
    GameObject* strip = platform::overlayRoot()->findChild("Toast");
    // The font is picked from the text of the message; showToast() is given no language.
    EXPECT_EQ(strip->findChild("Text")->getComponent<eng::Text>()->font, eng::FontFace::Devanagari);
    // A long toast stays for 3.5 s: still up at 3.4 s, gone at 3.6 s. The time scale is 0 all the
    // while, so this is real time, not game time.
    run(3.4);
    EXPECT_EQ(toastStrips(), 1);
    run(0.2);
    EXPECT_EQ(toastStrips(), 0);
}

TEST(PlatformUi, FontForPicksTheScriptOfTheText) {
    EXPECT_EQ(platform::ui::fontFor("Coins 500"), eng::FontFace::Latin);
    // The digits in front do not decide: the letters of the script do, wherever they stand in the
    // text.
    EXPECT_EQ(platform::ui::fontFor("500 सिक्के"), eng::FontFace::Devanagari);
    EXPECT_EQ(platform::ui::fontFor("500 સિક્કા"), eng::FontFace::Gujarati);
    // Signs that belong to no script fall back to Latin.
    EXPECT_EQ(platform::ui::fontFor("€ ✓"), eng::FontFace::Latin);
}

// ---- gallery picker ----

class PickerTest : public Services {
protected:
    void SetUp() override {
        Services::SetUp();
        // The cast reaches the desktop picker's own members, such as the entry panel and the test
        // command, which the tests below drive directly.
        picker = dynamic_cast<platform::DesktopGalleryPicker*>(&platform::galleryPicker());
        ASSERT_NE(picker, nullptr);
    }
    // Opens a request and records its answer. Both fields are cleared first, so a test can pick
    // several times without seeing an earlier answer.
    void pick() {
        answered = false;
        answer.reset();
        picker->pickImage("Select Your Photo From Gallery", "image/*", 512, [this](std::optional<std::string> p) {
            answered = true;
            answer = std::move(p);
        });
    }
    platform::DesktopGalleryPicker* picker = nullptr;
    // Kept apart from answer, because an empty answer is a valid one: it means nothing was chosen,
    // not that the callback has yet to run.
    bool answered = false;
    std::optional<std::string> answer;
};

TEST_F(PickerTest, InTheGameAPathIsTypedAndAnsweredWhenConfirmed) {
    // Skips the desktop's file chooser, so the panel is up as soon as pick() returns.
    platform::setSetting("picker", "ingame");
    pick();
    ASSERT_TRUE(picker->entryPanelShown());
    EXPECT_TRUE(picker->busy());
    GameObject* panel = platform::overlayRoot()->findChild("PathEntry");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->findChild("Title")->getComponent<eng::Text>()->text, "Select Your Photo From Gallery");
    auto* field = panel->findChild("PathField")->getComponent<eng::InputField>();
    // The field has the focus from the start, which is why the pushed text below lands in it
    // without a click.
    EXPECT_TRUE(field->focused());

    // Blanks and quotes around the path, as a pasted one may have them; the answer must come
    // without either.
    eng::Input::pushText("  \"/home/player/Pictures/me.png\" ");
    // Pushed input is taken up in the next frame. Typing alone must not answer the request.
    frame();
    EXPECT_FALSE(answered);
    ASSERT_TRUE(panel->findChild("PathOk")->getComponent<eng::Button>()->press());
    EXPECT_TRUE(answered);
    EXPECT_EQ(answer, std::optional<std::string>("/home/player/Pictures/me.png"));
    EXPECT_FALSE(picker->entryPanelShown());
    EXPECT_FALSE(picker->busy());
}

TEST_F(PickerTest, CancelOrAnEmptyPathAnswersNothing) {
    platform::setSetting("picker", "ingame");
    pick();
    ASSERT_TRUE(picker->cancelEntry());
    EXPECT_TRUE(answered);
    EXPECT_FALSE(answer.has_value());

    pick();
    // Blanks alone are trimmed to an empty path, which answers the same way as a cancel. The call
    // returns true because an open request was closed.
    ASSERT_TRUE(picker->submitEntry("   "));
    EXPECT_TRUE(answered);
    EXPECT_FALSE(answer.has_value());
}

TEST_F(PickerTest, EnterConfirmsTheTypedPath) {
    platform::setSetting("picker", "ingame");
    pick();
    eng::Input::pushText("/tmp/a.jpg");
    // A frame between the text and the key, so the path is in the field before Enter confirms it.
    frame();
    eng::Input::pushKey(eng::Input::KeyEnter, true);
    frame();
    EXPECT_TRUE(answered);
    EXPECT_EQ(answer, std::optional<std::string>("/tmp/a.jpg"));
}

TEST_F(PickerTest, ASecondRequestWhileOneIsOpenIsAnsweredWithNothingLater) {
    platform::setSetting("picker", "ingame");
    pick();
    bool second = false;
    // Starts with a text so that the empty answer can be told from a callback that left it alone.
    std::optional<std::string> secondAnswer = "unset";
    picker->pickImage("Again", "image/*", 512, [&](std::optional<std::string> p) {
        second = true;
        secondAnswer = std::move(p);
    });
    EXPECT_FALSE(second) << "never inside the call";
    // The refusal arrives in the next frame, so a caller never has its callback run before
    // pickImage() has returned.
    frame();
    EXPECT_TRUE(second);
    EXPECT_FALSE(secondAnswer.has_value());
    EXPECT_TRUE(picker->entryPanelShown()) << "the first request is still open";
}

TEST_F(PickerTest, TheFileChoosersAnswerIsReadFromItsOutput) {
    // echo stands in for the chooser: it prints the path with a line break after it, and the
    // answer must come without that break.
    picker->setChooserCommandForTests({"/bin/echo", "/home/player/Pictures/cat.jpeg"});
    pick();
    EXPECT_FALSE(answered);
    EXPECT_FALSE(picker->entryPanelShown());
    // The chooser is a separate process whose end is noticed from frame to frame, so the test runs
    // frames until the answer is there.
    ASSERT_TRUE(platformtest::framesUntil([this] { return answered; }));
    EXPECT_EQ(answer, std::optional<std::string>("/home/player/Pictures/cat.jpeg"));
    EXPECT_FALSE(picker->busy());
}

TEST_F(PickerTest, AChooserThatIsCancelledAnswersNothing) {
    // false ends with status 1 and prints nothing, which counts as the player's cancel. The typing
    // panel must not open then, unlike with other failures.
    picker->setChooserCommandForTests({"/bin/false"});
    pick();
    ASSERT_TRUE(platformtest::framesUntil([this] { return answered; }));
    EXPECT_FALSE(answer.has_value());
    EXPECT_FALSE(picker->entryPanelShown());
}

TEST_F(PickerTest, AChooserThatFailsOrCannotStartFallsBackToTypingAPath) {
    // Status 3 is neither success nor a cancel, so the request stays open and moves on to the
    // typing panel.
    picker->setChooserCommandForTests({"/bin/sh", "-c", "exit 3"});
    eng::LogCapture log;
    pick();
    ASSERT_TRUE(platformtest::framesUntil([this] { return picker->entryPanelShown(); }));
    EXPECT_FALSE(answered);
    EXPECT_TRUE(log.contains("status 3"));
    // Ends the request before the next pick, which would otherwise be refused as a second one.
    picker->cancelEntry();

    picker->setChooserCommandForTests({"/nonexistent/chooser"});
    pick();
    // A command that cannot be started is known at once, so the panel is up without a frame in
    // between.
    EXPECT_TRUE(picker->entryPanelShown());
    picker->cancelEntry();

    // With the chooser forced, a chooser that cannot start answers nothing.
    platform::setSetting("picker", "chooser");
    pick();
    EXPECT_FALSE(picker->entryPanelShown());
    // The command set above still cannot start, and typing is ruled out by the setting, so the
    // empty answer comes with the next frame.
    frame();
    EXPECT_TRUE(answered);
    EXPECT_FALSE(answer.has_value());
}

TEST_F(PickerTest, WithoutADisplayThereIsNoChooserCommand) {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // Copies of the values, because the pointers from getenv may not survive the unsetenv calls.
    // Afterwards the pointers only tell whether a variable was set at all, and one that was not
    // set stays unset.
    std::string d = display ? display : "", w = wayland ? wayland : "";
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    EXPECT_TRUE(platform::DesktopGalleryPicker::chooserCommand("T").empty());
    if (display) ::setenv("DISPLAY", d.c_str(), 1);
    if (wayland) ::setenv("WAYLAND_DISPLAY", w.c_str(), 1);
}

// ---- share sheet ----

TEST_F(Services, SharingCopiesLogsAndTellsThePlayer) {
    auto* sheet = dynamic_cast<platform::DesktopShareSheet*>(&platform::shareSheet());
    ASSERT_NE(sheet, nullptr);
    eng::LogCapture log;
    sheet->share("Play Rummy with me! https://example.org/rummy");
    EXPECT_EQ(sheet->shared().back(), "Play Rummy with me! https://example.org/rummy");
    EXPECT_TRUE(log.contains("Play Rummy with me!"));
    EXPECT_EQ(platform::toast().history().back(), "Share text written to the log");

    std::string clipboard;
    // Stands in for the system clipboard. Returning true reports a successful copy, and the toast
    // then speaks of the clipboard, not the log.
    platform::DesktopShareSheet::clipboardWriter = [&](const std::string& t) {
        clipboard = t;
        return true;
    };
    sheet->share("second");
    EXPECT_EQ(clipboard, "second");
    EXPECT_EQ(platform::toast().history().back(), "Share text copied to the clipboard");
}

// ---- notifications ----

TEST_F(Services, NotificationsAreKeptScheduledCancelledAndDelivered) {
    auto* n = dynamic_cast<platform::LocalNotifications*>(&platform::notifications());
    ASSERT_NE(n, nullptr);
    const auto now = platform::WallClock::now();
    // 0 is the answer for a reminder that was not taken; ids start above it.
    EXPECT_EQ(n->schedule("Title", "Body", now), 0) << "not initialised yet";
    EXPECT_TRUE(n->pending().empty());

    n->grantConsent();
    n->initialize();
    EXPECT_TRUE(n->isInitialized());
    const int a = n->schedule("Play Now", "Evening", now + std::chrono::hours(3));
    const int b = n->schedule("Play Now", "Bonus", now + std::chrono::seconds(10));
    EXPECT_NE(a, b);
    EXPECT_EQ(n->pending().size(), 2u);

    // 11 s is past the 10 s reminder but far from the one in three hours, so one is delivered and
    // one stays pending.
    n->deliverDue(now + std::chrono::seconds(11));
    ASSERT_EQ(n->delivered().size(), 1u);
    EXPECT_EQ(n->delivered()[0].body, "Bonus");
    EXPECT_EQ(n->pending().size(), 1u);
    // No presenter is set here, so this is the module's own way of showing a reminder inside the
    // game: title, colon, body.
    EXPECT_EQ(platform::toast().history().back(), "Play Now: Bonus");

    // Pending and delivered reminders are separate lists, and each has its own call to empty it.
    n->cancelAllPending();
    n->clearAllDelivered();
    EXPECT_TRUE(n->pending().empty());
    EXPECT_TRUE(n->delivered().empty());
}

TEST(LocalTime, FormatsTheLocalDateAndTime) {
    std::tm tm{};
    tm.tm_year = 2026 - 1900;
    // Months count from 0 in std::tm, so 11 is December, and the year counts from 1900.
    tm.tm_mon = 11;
    tm.tm_mday = 23;
    tm.tm_hour = 21;
    tm.tm_min = 45;
    // -1 lets mktime work out whether summer time applies. The time is made and printed in the
    // local zone, so the expected text holds in any zone.
    tm.tm_isdst = -1;
    auto t = platform::WallClock::from_time_t(std::mktime(&tm));
    EXPECT_EQ(platform::formatLocalTime(t), "2026-12-23 21:45:00");
}

// ---- daily-reward timer ----

platform::WallClock::time_point localTime(int year, int month, int day, int h, int m, int s) {
    // Takes the year and month as people write them and shifts them to what std::tm wants: 2026
    // becomes 126 and June becomes 5.
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = h;
    tm.tm_min = m;
    tm.tm_sec = s;
    tm.tm_isdst = -1;
    return platform::WallClock::from_time_t(std::mktime(&tm));
}

TEST(DailyRewardTimerTest, CountsDownToTheNextLocalMidnight) {
    // Times of day with the seconds left until midnight. At 0:00:00 the answer is a whole day,
    // 86400, not 0; from 12:30 it is 11 * 3600 + 1800 = 41400.
    const struct {
        int month, day, h, m, s;
        long expected;
    } cases[] = {{6, 10, 22, 0, 0, 2 * 3600},
                 {6, 10, 23, 59, 59, 1},
                 {6, 10, 0, 0, 0, 24 * 3600},
                 {12, 31, 12, 30, 0, 11 * 3600 + 1800}};  // into the next year
    for (const auto& c : cases) {
        auto at = localTime(2026, c.month, c.day, c.h, c.m, c.s);
        // The timer takes its clock as a function, so a fixed time can be put in place of the real
        // one.
        platform::MidnightRewardTimer timer([at] { return at; });
        EXPECT_EQ(timer.timeLeft().count(), c.expected) << c.month << "/" << c.day << " " << c.h << ":" << c.m;
    }
    // A part of a second left counts whole: now + timeLeft() is midnight itself.
    const auto at = localTime(2026, 6, 10, 23, 59, 58) + std::chrono::milliseconds(400);
    platform::MidnightRewardTimer timer([at] { return at; });
    // From 23:59:58.4 there are 1.6 s left, which is rounded up to 2. Rounded down to 1, the time
    // reached would be 23:59:59.4, still on the old day.
    EXPECT_EQ(timer.timeLeft().count(), 2);
}

// ---- store links ----

TEST_F(Services, StoreLinksOpenTheConfiguredPages) {
    std::vector<std::string> opened;
    // Keeps the test from starting a browser. The opener writes to a local list, so it is taken
    // out again before the test ends.
    eng::setLinkOpenerForTests([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    EXPECT_TRUE(platform::storeLinks().openRatePage());
    EXPECT_TRUE(platform::storeLinks().openOtherApps());
    // A market: address is for the store app on a phone; the page opened must be the matching
    // https one, checked as the third entry below.
    platform::setSetting("other_apps_link", "market://dev?id=1234");
    EXPECT_TRUE(platform::storeLinks().openOtherApps());
    // A text that is no link is refused before the opener is reached, so the list stays at three
    // entries.
    platform::setSetting("rate_link", "not a link");
    eng::LogCapture log;
    EXPECT_FALSE(platform::storeLinks().openRatePage());
    EXPECT_TRUE(log.contains("Refused to open link"));
    eng::setLinkOpenerForTests(nullptr);
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0], "https://play.google.com/store/apps/details?id=com.example.rummy");
    EXPECT_EQ(opened[1], "https://play.google.com/store/search?q=pub:Example+Games");
    EXPECT_EQ(opened[2], "https://play.google.com/store/apps/dev?id=1234");
}

}  // namespace
