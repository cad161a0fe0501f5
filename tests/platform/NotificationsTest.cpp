// The desktop notifications module: the schedule kept in the data folder,
// reminders that fell due while the game was closed, and where a due
// reminder goes.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/Files.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "platform/Notifications.h"
#include "platform/PlatformTestSupport.h"

namespace {

using platform::LocalNotifications;
using platform::WallClock;

// Runs the module against a schedule file in the test's own data folder and collects what it shows
// in memory. Restarting the game is played by destroying one module and starting another over the
// same file.
class NotificationsTest : public platformtest::PlatformTest {
protected:
    void SetUp() override {
        // Comes first, because dataDir is used below.
        PlatformTest::SetUp();
        // No desktop bus: nothing may pop up on the machine running the tests.
        saveEnv("DBUS_SESSION_BUS_ADDRESS", bus_);
        // Both variables are saved before either is changed. The runtime folder matters too,
        // because a session bus can also be found as a socket inside it, so it is pointed at the
        // data folder.
        saveEnv("XDG_RUNTIME_DIR", runtime_);
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        ::setenv("XDG_RUNTIME_DIR", dataDir.c_str(), 1);
    }
    void TearDown() override {
        restoreEnv("DBUS_SESSION_BUS_ADDRESS", bus_);
        restoreEnv("XDG_RUNTIME_DIR", runtime_);
        PlatformTest::TearDown();
    }

    // A started module whose shown reminders land in shown.
    std::unique_ptr<LocalNotifications> startModule() {
        // The presenter has to be set before initialize(), which already shows the reminders that
        // fell due while no module was running. It captures the fixture, so the module must not
        // outlive the test.
        auto m = std::make_unique<LocalNotifications>();
        m->setPresenter([this](const platform::LocalNotification& n) { shown.push_back(n.body); });
        m->grantConsent();
        m->initialize();
        return m;
    }
    // Reads the file afresh on every call, so the checks see what was really written, not what the
    // module holds in memory. A missing or unparsable file gives a default Json instead of an
    // error.
    eng::Json scheduleFile() {
        return eng::parseJson(eng::readWholeFile(LocalNotifications::scheduleFile()).value_or("")).value_or(eng::Json());
    }

    // Only the bodies are kept, so the tests give each reminder a body of its own.
    std::vector<std::string> shown;

private:
    static void saveEnv(const char* name, std::optional<std::string>& slot) {
        // Copies the value, because the pointer from getenv may not survive a later setenv. An
        // unset variable leaves the slot empty, which is not the same as one set to an empty
        // string.
        if (const char* v = std::getenv(name)) slot = v;
    }
    static void restoreEnv(const char* name, const std::optional<std::string>& slot) {
        // An empty slot means the variable did not exist before the test, so it is removed, not
        // set to an empty text.
        if (slot)
            ::setenv(name, slot->c_str(), 1);
        else
            ::unsetenv(name);
    }
    std::optional<std::string> bus_, runtime_;
};

TEST_F(NotificationsTest, TheScheduleOutlivesTheGameAndALateReminderShowsAtTheNextStart) {
    // Taken once, so that the times below keep their distance from each other however long the
    // steps take.
    const auto now = WallClock::now();
    {
        auto first = startModule();
        first->schedule("Play", "Evening", now + std::chrono::hours(3));
        first->schedule("Play", "Bonus", now + std::chrono::hours(5));
        // The file already holds both reminders while the module is alive, so the schedule does
        // not depend on an orderly shutdown.
        ASSERT_EQ(scheduleFile()["pending"].size(), 2u);
    }
    // The game is closed; the evening reminder's time comes and goes.
    eng::Json doc = scheduleFile();
    // Moves the first entry, the evening reminder, to ten minutes ago in place of three hours of
    // waiting. fire_at is kept as whole seconds since the epoch.
    doc["pending"][0]["fire_at"] = std::chrono::duration_cast<std::chrono::seconds>(
                                        (now - std::chrono::minutes(10)).time_since_epoch())
                                        .count();
    ASSERT_TRUE(eng::writeFileAtomically(LocalNotifications::scheduleFile(), eng::toJsonText(doc)));

    // Opened before the second start, because the line it looks for is logged during that start.
    eng::LogCapture log;
    auto second = startModule();
    EXPECT_EQ(shown, std::vector<std::string>{"Evening"});
    EXPECT_TRUE(log.contains("fell due while the game was closed"));
    ASSERT_EQ(second->pending().size(), 1u);
    EXPECT_EQ(second->pending()[0].body, "Bonus");
    EXPECT_EQ(second->delivered().size(), 1u);
    EXPECT_EQ(scheduleFile()["pending"].size(), 1u) << "shown once, never again";
    const int next = second->schedule("Play", "Later", now + std::chrono::hours(1));
    EXPECT_GT(next, second->pending()[0].id) << "ids go on where the last run stopped";
}

TEST_F(NotificationsTest, AReminderIsShownWhenItsTimeComesAndOnlyOnce) {
    auto m = startModule();
    const auto now = WallClock::now();
    m->schedule("Play", "Soon", now + std::chrono::seconds(30));
    m->schedule("Play", "Later", now + std::chrono::hours(2));
    // The time is passed in, so nothing has to wait. At 31 s the 30 s reminder is due and is
    // shown; the call at 32 s must find it gone from the schedule.
    m->deliverDue(now + std::chrono::seconds(31));
    m->deliverDue(now + std::chrono::seconds(32));
    EXPECT_EQ(shown, std::vector<std::string>{"Soon"});
    EXPECT_EQ(scheduleFile()["pending"].size(), 1u);
    m->cancelAllPending();
    EXPECT_TRUE(scheduleFile()["pending"].empty());
    // Three hours is past the two-hour reminder, which would appear now if cancelling had only
    // cleared the file.
    m->deliverDue(now + std::chrono::hours(3));
    EXPECT_EQ(shown.size(), 1u);
}

TEST_F(NotificationsTest, AMomentThatHasPassedIsNeverShown) {
    auto m = startModule();
    eng::LogCapture log;
    // The call still answers with a usable id although nothing is kept, so an id above 0 is no
    // proof that the reminder is pending.
    const int id = m->schedule("Play", "Too late", WallClock::now() - std::chrono::minutes(15));
    EXPECT_GT(id, 0);
    EXPECT_TRUE(m->pending().empty());
    EXPECT_TRUE(log.contains("has already passed; it will not be shown"));
    m->deliverDue(WallClock::now());
    EXPECT_TRUE(shown.empty());
}

TEST_F(NotificationsTest, WithoutADesktopBusTheReminderGoesToTheLog) {
    // Makes sure that SetUp has hidden the bus; otherwise the reminder below would take another
    // way than the log.
    EXPECT_FALSE(LocalNotifications::sessionBusAvailable());
    // Built by hand because startModule() would put the recording presenter in place of the one
    // under test.
    auto m = std::make_unique<LocalNotifications>();  // the desktop's own presenter
    m->initialize();
    eng::LogCapture log;
    const auto now = WallClock::now();
    m->schedule("Play Rizova Devir Now", "Your Daily Bonus is Ready", now + std::chrono::seconds(5));
    m->deliverDue(now + std::chrono::seconds(6));
    EXPECT_TRUE(log.contains("no desktop session bus; reminder: Play Rizova Devir Now - Your Daily Bonus is Ready"));
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);
    // The path does not exist, yet the answer is true: the variable being set is enough, and no
    // connection is tried.
    EXPECT_TRUE(LocalNotifications::sessionBusAvailable());
}

TEST_F(NotificationsTest, AScheduleNestedTooDeepStartsEmpty) {
    std::string deep = R"({"next_id":3,"pending":)";
    // Every round opens an array and an object, so 100000 rounds nest 200000 levels deep, against
    // a limit of 64.
    for (int i = 0; i < 100000; ++i) deep += R"([{"id":1,"x":)";
    deep += "1";
    // The closing brackets match the opening ones, which keeps the text well formed and leaves its
    // depth as the only reason to refuse it.
    for (int i = 0; i < 100000; ++i) deep += "}]";
    deep += "}";
    ASSERT_TRUE(eng::writeFileAtomically(LocalNotifications::scheduleFile(), deep));
    eng::LogCapture log;
    auto m = startModule();
    EXPECT_TRUE(log.contains("Refused JSON in the notification schedule: nested deeper than 64 levels"));
    EXPECT_TRUE(log.contains("is unreadable"));
    EXPECT_TRUE(m->pending().empty());
    EXPECT_TRUE(shown.empty());
}

TEST_F(NotificationsTest, AnUnreadableScheduleStartsEmptyAndIsWrittenAfresh) {
    // Broken in two ways: a bare word where a value belongs, and brackets that are not closed.
    ASSERT_TRUE(eng::writeFileAtomically(LocalNotifications::scheduleFile(), "{\"pending\": [garbage"));
    eng::LogCapture log;
    auto m = startModule();
    EXPECT_TRUE(log.contains("is unreadable"));
    EXPECT_TRUE(m->pending().empty());
    // The unreadable file must not block later saves: the next schedule call replaces it with a
    // valid one.
    m->schedule("Play", "Fresh", WallClock::now() + std::chrono::hours(1));
    EXPECT_EQ(scheduleFile()["pending"].size(), 1u);
    EXPECT_TRUE(shown.empty());
}

TEST_F(NotificationsTest, SavedIdsAndTimesOutOfRangeAreDroppedWithALogLine) {
    const int64_t soon = std::chrono::duration_cast<std::chrono::seconds>(
                             (WallClock::now() + std::chrono::hours(2)).time_since_epoch())
                             .count();
    // The numbers are held as Json so that a signed or an unsigned 64-bit value reaches the file
    // unchanged, even where it fits no int.
    struct Case {
        const char* name;
        eng::Json id, fireAt, scheduledAt;
    };
    // Each row has one bad field. 200 * 366 * 24 * 3600 is 6324480000 s, which added to a
    // present-day time still fits a clock counting nanoseconds in 64 bits, so that row is refused
    // for its distance alone. 1 << 62 seconds does not fit such a clock. 1 << 31 is 2147483648,
    // one above the largest 32-bit id.
    const Case cases[] = {
        {"a fire_at past what the clock holds", 7, int64_t{1} << 62, soon - 60},
        {"a fire_at centuries ahead", 7, soon + int64_t{200} * 366 * 24 * 3600, soon - 60},
        {"a fire_at before the epoch", 7, -5, soon - 60},
        {"an id above 2^31", int64_t{1} << 31, soon, soon - 60},
        {"an id past every signed number", uint64_t{1} << 63, soon, soon - 60},
        {"a negative id", -3, soon, soon - 60},
        {"a scheduled_at past what the clock holds", 7, soon, int64_t{1} << 62},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The bad reminder comes first and a good one second, so dropping one entry must not end
        // the reading of the list. The good one has no scheduled_at, which is allowed.
        const eng::Json doc = {{"next_id", 9},
                               {"pending",
                                {{{"id", c.id}, {"title", "Play"}, {"body", "Bad"}, {"fire_at", c.fireAt},
                                  {"scheduled_at", c.scheduledAt}},
                                 {{"id", 8}, {"title", "Play"}, {"body", "Good"}, {"fire_at", soon}}}}};
        ASSERT_TRUE(eng::writeFileAtomically(LocalNotifications::scheduleFile(), eng::toJsonText(doc)));
        shown.clear();
        eng::LogCapture log;
        auto m = startModule();
        // dump() writes the id as it stands in the file, so the log line can be matched even for
        // an id that fits no signed type.
        EXPECT_TRUE(log.contains("Notifications: dropped the saved reminder " + c.id.dump())) << c.id.dump();
        EXPECT_TRUE(shown.empty()) << "nothing fires at once";
        ASSERT_EQ(m->pending().size(), 1u);
        EXPECT_EQ(m->pending()[0].body, "Good");
        EXPECT_EQ(scheduleFile()["pending"].size(), 1u) << "the file no longer holds the dropped one";
    }
}

TEST_F(NotificationsTest, ASavedNextIdOutOfRangeIsDroppedAndIdsGoRoundAtTheLargest) {
    // 1 << 40 fits 64 bits but not an int, -1 is below the valid ids, and 1 << 63 is one above the
    // largest signed 64-bit number.
    for (const eng::Json& bad : {eng::Json(int64_t{1} << 40), eng::Json(-1), eng::Json(uint64_t{1} << 63)}) {
        ASSERT_TRUE(eng::writeFileAtomically(LocalNotifications::scheduleFile(),
                                             eng::toJsonText({{"next_id", bad}, {"pending", eng::Json::array()}})));
        eng::LogCapture log;
        auto m = startModule();
        EXPECT_TRUE(log.contains("Notifications: dropped the saved next id " + bad.dump())) << bad.dump();
        // With the saved value dropped and nothing pending, numbering starts again at 1.
        EXPECT_EQ(m->schedule("Play", "Next", WallClock::now() + std::chrono::hours(1)), 1);
    }
    ASSERT_TRUE(eng::writeFileAtomically(LocalNotifications::scheduleFile(),
                                         eng::toJsonText({{"next_id", 2147483647}, {"pending", eng::Json::array()}})));
    auto m = startModule();
    // 2147483647 is the largest 32-bit signed number and has no successor in an int, so numbering
    // goes back to 1.
    EXPECT_EQ(m->schedule("Play", "Wraps", WallClock::now() + std::chrono::hours(1)), 1);
}

}  // namespace
