// The reminders scheduled at every start, and the overlay toast with its
// positions and lengths.
#include <gtest/gtest.h>

#include <set>

#include "core/UserPrefs.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "online/MenuFixture.h"
#include "platform/DailyRewardTimer.h"
#include "platform/Notifications.h"
#include "platform/Overlay.h"
#include "shell/NotificationManager.h"
#include "shell/Toast.h"

namespace {

using platform::WallClock;

// A notifications module that writes down what it is asked.
class RecordingModule : public platform::Notifications {
public:
    // The outcome initialize() will report. Set it to false before the manager starts to play a
    // module that fails to come up.
    bool initializes = true;
    // Calls are kept in order, so a test can compare the whole sequence and notice an extra or
    // misplaced call as well as a missing one.
    std::vector<std::string> calls;
    std::vector<platform::LocalNotification> scheduled;

    void grantConsent() override { calls.push_back("consent"); }
    void initialize() override {
        calls.push_back("initialize");
        initialized_ = initializes;
    }
    bool isInitialized() const override { return initialized_; }
    int schedule(const std::string& title, const std::string& body, WallClock::time_point at) override {
        calls.push_back("schedule");
        // The id is taken before the push and the return value after it, so both are the same
        // number: the first reminder gets 0 + 1 = 1 and the call returns size 1.
        scheduled.push_back({static_cast<int>(scheduled.size()) + 1, title, body, at, {}});
        return static_cast<int>(scheduled.size());
    }
    // Cancelling is recorded but does not empty scheduled, so pending() here still lists earlier
    // reminders. Tests about replacement have to look at calls or use the desktop module.
    void cancelAllPending() override { calls.push_back("cancel"); }
    void clearAllDelivered() override { calls.push_back("clear"); }
    std::vector<platform::LocalNotification> pending() const override { return scheduled; }
    std::vector<platform::LocalNotification> delivered() const override { return {}; }

private:
    bool initialized_ = false;
};

WallClock::time_point localTime(int y, int mo, int d, int h, int mi, int s) {
    std::tm tm{};
    // std::tm counts years from 1900 and months from 0, so 2026 and 6 become 126 and 5.
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // -1 lets mktime work out daylight saving for that date. A fixed 0 could shift summer times by
    // an hour in some time zones.
    tm.tm_isdst = -1;
    return WallClock::from_time_t(std::mktime(&tm));
}

class NotificationManagerTest : public menutest::MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        platform::resetForTests();
        auto m = std::make_unique<RecordingModule>();
        // The raw pointer is taken before the move, after which the platform owns the module. It
        // is valid until another module is set or the platform is reset.
        module = m.get();
        platform::setNotifications(std::move(m));
    }
    void TearDown() override {
        // The clock is static and would outlive the test, leaving later tests with a frozen time.
        NotificationManager::clock = nullptr;
        MenuFixture::TearDown();
        platform::resetForTests();
    }
    // The game started at that local time (plus a part of a second).
    void startAt(WallClock::time_point t) {
        // The extra 400 ms show that fire times are set to whole seconds: the tests compare them
        // for equality with times that have no fraction.
        t += std::chrono::milliseconds(400);
        // The manager and the reward timer get the same frozen time, so the bonus reminder can be
        // predicted exactly. Both are set before the frame that starts the manager.
        NotificationManager::clock = [t] { return t; };
        platform::setDailyRewardTimer(std::make_unique<platform::MidnightRewardTimer>([t] { return t; }));
        eng::GameObject::create("Notifications")->addComponent<NotificationManager>();
        frames(1);
    }
    RecordingModule* module = nullptr;
};

TEST_F(NotificationManagerTest, EveryStartReplacesThePendingRemindersByTheTwoNewOnes) {
    UserPrefs::Notification(1);
    eng::LogCapture log;
    startAt(localTime(2026, 6, 10, 22, 0, 0));
    // The order matters: consent comes before initialize, and the old reminders are cancelled
    // before the new ones are scheduled, or the new ones would be removed as well.
    EXPECT_EQ(module->calls, (std::vector<std::string>{"consent", "initialize", "cancel", "clear", "schedule", "schedule"}));
    ASSERT_EQ(module->scheduled.size(), 2u);

    // The evening one: 21:45 today, although that has passed at 22:00.
    const auto& evening = module->scheduled[0];
    EXPECT_EQ(evening.fireAt, localTime(2026, 6, 10, 21, 45, 0));
    EXPECT_EQ(evening.title, "Play Rizova Devir Now");
    // Made just to read its list of texts. Which of them is sent is not fixed, so the body is
    // checked for being one of the list.
    const NotificationManager texts;
    const std::set<std::string> bodies(texts.strArr.begin(), texts.strArr.end());
    EXPECT_TRUE(bodies.count(evening.body)) << evening.body;
    EXPECT_TRUE(bodies.count("World\u2019s number 1 \"Tavlo\" is waiting for you!"));
    EXPECT_TRUE(log.contains("Trigger Date: 2026-06-10 21:45:00"));

    // The bonus one: when the daily-reward timer runs out, the next midnight.
    const auto& bonus = module->scheduled[1];
    // Starting at 22:00 on the 10th, the next local midnight is two hours away, on the 11th.
    EXPECT_EQ(bonus.fireAt, localTime(2026, 6, 11, 0, 0, 0));
    EXPECT_EQ(bonus.body, "Your Daily Bonus is Ready To Collect ! Collect Now !");
    EXPECT_TRUE(log.contains("Seting Notification At: 2026-06-11 00:00:00"));
}

TEST_F(NotificationManagerTest, WithTheSwitchOffOrNoModuleNothingIsTouched) {
    // Variant 0 has the switch off and a working module; variant 1 has the switch on and a module
    // that does not initialize. Both have to stop after the same two calls.
    for (int variant = 0; variant < 2; ++variant) {
        eng::Engine::reset();
        auto m = std::make_unique<RecordingModule>();
        module = m.get();
        platform::setNotifications(std::move(m));
        UserPrefs::Notification(variant == 0 ? 0 : 1);
        // Set through the kept pointer after the module was handed over, but before startAt, when
        // initialize() reads it.
        module->initializes = variant == 0;
        eng::LogCapture log;
        startAt(localTime(2026, 6, 10, 9, 0, 0));
        EXPECT_TRUE(log.contains("Notification Not intialized")) << variant;
        EXPECT_EQ(module->calls, (std::vector<std::string>{"consent", "initialize"})) << variant;
    }
}

TEST_F(NotificationManagerTest, ToggleSchedulesWhenOnAndClearsWhenOff) {
    UserPrefs::Notification(1);
    startAt(localTime(2026, 6, 10, 9, 0, 0));
    // Drops the calls made by the start itself, so that what follows belongs to the toggle alone.
    module->calls.clear();
    NotificationManager::instance->ToggleNotification();
    EXPECT_EQ(module->calls, (std::vector<std::string>{"schedule", "schedule"})) << "nothing cancelled first";
    module->calls.clear();
    // ToggleNotification does not flip the setting; it acts on the saved value, so the preference
    // has to be written first.
    UserPrefs::Notification(0);
    NotificationManager::instance->ToggleNotification();
    EXPECT_EQ(module->calls, (std::vector<std::string>{"cancel", "clear"}));
}

TEST_F(NotificationManagerTest, RemindersNeverPileUpAcrossStarts) {
    platform::resetForTests();  // the desktop module, with its file in the test's data folder
    UserPrefs::Notification(1);
    for (int run = 0; run < 3; ++run) {
        // The engine is reset for each run but the platform is not, so reminders from earlier runs
        // are still pending when the manager starts again.
        eng::Engine::reset();
        eng::GameObject::create("Notifications")->addComponent<NotificationManager>();
        frames(1);
    }
    const auto pending = platform::notifications().pending();
    // The evening one is kept out when 21:45 has passed already today.
    EXPECT_GE(pending.size(), 1u);
    // Without replacement three runs could leave up to 3 x 2 = 6. No fixed clock is set here, so
    // the exact number depends on the time of day and a range is checked.
    EXPECT_LE(pending.size(), 2u);
    for (const auto& n : pending) EXPECT_EQ(n.title, "Play Rizova Devir Now");
}

// ---- the overlay toast ----

TEST(ShellToast, ShowsAtTheTopOrBottomForOneTwoOrThreeSeconds) {
    // A plain TEST has no fixture to tidy up, so the engine and the platform are reset both here
    // and at the end.
    eng::Engine::reset();
    platform::resetForTests();
    eng::GameObject* top = Toast::ShowToast("Top", Toast::POSITION::TOP, Toast::LENGTH::SHORT);
    eng::GameObject* bottom = Toast::ShowToast("बॉटम", Toast::POSITION::BOTTOM, Toast::LENGTH::MEDIUM);
    eng::GameObject* long1 = Toast::ShowToast("Long", Toast::POSITION::BOTTOM, Toast::LENGTH::LONG);
    eng::Ref<eng::GameObject> a(top), b(bottom), c(long1);
    ASSERT_NE(top, bottom) << "each call shows a copy of its own";
    EXPECT_EQ(top->name, "Message");
    EXPECT_EQ(top->parent(), platform::overlayRoot());
    // Heights are measured from the middle of the screen, so the top toast sits 100 below the
    // upper edge and the bottom one 100 above the lower edge.
    EXPECT_FLOAT_EQ(top->child(0)->localPosition.y, eng::kDesignHeight / 2 - 100);
    EXPECT_FLOAT_EQ(bottom->child(0)->localPosition.y, -eng::kDesignHeight / 2 + 100);
    EXPECT_EQ(top->child(0)->getComponentInChildren<eng::Text>()->text, "Top");
    // No language is set in this test; the font goes with the script of the message.
    EXPECT_EQ(bottom->child(0)->getComponentInChildren<eng::Text>()->font, eng::FontFace::Devanagari);

    // The checks fall at 1.1, 2.1 and 3.1 seconds, a little after each length ends, so frame
    // rounding cannot decide the result.
    eng::Engine::runSeconds(1.1);
    EXPECT_FALSE(a);
    EXPECT_TRUE(b);
    eng::Engine::runSeconds(1.0);
    EXPECT_FALSE(b);
    EXPECT_TRUE(c);
    eng::Engine::runSeconds(1.0);
    EXPECT_FALSE(c);
    EXPECT_EQ(Toast::seconds(static_cast<Toast::LENGTH>(7)), 3) << "anything else counts as long";
    eng::Engine::reset();
    platform::resetForTests();
}

}  // namespace
