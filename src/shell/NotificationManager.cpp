/*
 * Schedules two local notifications, an evening reminder and a daily-bonus one. The platform
 * module is initialised in awake, before start asks whether it is ready, clears the old
 * notifications and schedules both again. ToggleNotification schedules or clears them when the
 * preference has changed while the game runs. Both fire times build on Now(), which a replaceable
 * clock can supply.
 */
#include "shell/NotificationManager.h"

#include <ctime>

#include "core/UserPrefs.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "platform/DailyRewardTimer.h"
#include "platform/Notifications.h"

NotificationManager::NotificationManager()
    : strArr{"Improve your Judgement skills by playing \"Tavlo\".", "Have fun by playing \"Tavlo\" anytime anywhere!",
             "World\u2019s number 1 \"Tavlo\" is waiting for you!",
             "Did you complted today's Quest ? Complete them now!", "Complete Daily Quests to earn some Extra Chips !"} {}

NotificationManager::TimePoint NotificationManager::Now() { return clock ? clock() : std::chrono::system_clock::now(); }

NotificationManager::TimePoint NotificationManager::eveningTime(TimePoint now) {
    std::time_t tt = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&tt, &tm);
    tm.tm_hour = 21;
    tm.tm_min = 45;
    tm.tm_sec = 0;
    // With -1, mktime works out for itself whether daylight saving applies at 21:45. The flag left
    // by localtime_r belongs to the current hour and could shift the result on a changeover day.
    tm.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

void NotificationManager::awake() {
    auto& module = platform::notifications();
    module.grantConsent();
    module.initialize();
    if (instance && instance != this) {
        eng::GameObject::destroy(gameObject());
        return;
    }
    instance = this;
}

void NotificationManager::onDestroy() {
    // A duplicate being removed must leave the pointer to the live instance alone.
    if (instance == this) instance = nullptr;
}

void NotificationManager::start() {
    // Keeps a duplicate, which awake has marked for removal, from scheduling a second pair.
    if (instance != this) return;
    auto& module = platform::notifications();
    if (!module.isInitialized() || UserPrefs::Notification() != 1) {
        eng::Log::info("Notification Not intialized");
        return;
    }
    module.cancelAllPending();
    module.clearAllDelivered();
    ScheduleLocalNotificationAtTime();
    SetRewardNotification();
}

void NotificationManager::ToggleNotification() {
    auto& module = platform::notifications();
    if (!module.isInitialized()) return;
    // The preference has to be saved before this method is called, since it decides between
    // scheduling and clearing.
    if (UserPrefs::Notification() == 1) {
        eng::Log::info("Notification Intialized");
        ScheduleLocalNotificationAtTime();
        SetRewardNotification();
    } else {
        module.cancelAllPending();
        module.clearAllDelivered();
    }
}

std::pair<std::string, std::string> NotificationManager::PrepareNotificationContent() const {
    const int i = eng::Random::range(0, static_cast<int>(strArr.size()));
    return {kTitle, strArr[static_cast<size_t>(i)]};
}

void NotificationManager::ScheduleLocalNotificationAtTime() {
    auto [title, body] = PrepareNotificationContent();
    const TimePoint at = eveningTime(Now());
    eng::Log::info("Trigger Date: " + platform::formatLocalTime(at));
    platform::notifications().schedule(title, body, at);
}

void NotificationManager::SetRewardNotification() {
    // The cast drops the fraction of a second: a sum of 23:59:59.6 becomes 23:59:59.
    const TimePoint at =
        std::chrono::time_point_cast<std::chrono::seconds>(Now() + platform::dailyRewardTimer().timeLeft());
    eng::Log::info("Seting Notification At: " + platform::formatLocalTime(at));
    platform::notifications().schedule(kTitle, kBonusBody, at);
}
