#pragma once
// The two reminders, scheduled at every start while notifications are on:
// an evening reminder at 21:45 today with one of five texts, and a
// daily-bonus reminder when the daily-reward timer runs out (the next local
// midnight). Every start replaces what was pending, so they never pile up.
#include <array>
#include <chrono>
#include <functional>
#include <string>

#include "engine/Object.h"

class NotificationManager : public eng::ComponentOf<NotificationManager> {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    static inline NotificationManager* instance = nullptr;
    static constexpr const char* kTitle = "Play Rizova Devir Now";
    static constexpr const char* kBonusBody = "Your Daily Bonus is Ready To Collect ! Collect Now !";

    NotificationManager();

    std::array<std::string, 5> strArr;

    void awake() override;   // consent, initialise, single instance
    void start() override;   // cancels and schedules both reminders
    void onDestroy() override;

    void ToggleNotification();
    void ScheduleLocalNotificationAtTime();
    void SetRewardNotification();
    // Title and one of the five bodies, drawn at random.
    std::pair<std::string, std::string> PrepareNotificationContent() const;

    // Today's date at 21:45:00 local time (also when that has passed).
    static TimePoint eveningTime(TimePoint now);
    // "Now" for the fire times (tests set a clock of their own).
    static inline std::function<TimePoint()> clock;
    static TimePoint Now();
};
