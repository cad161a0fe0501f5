#include "platform/DailyRewardTimer.h"

#include <ctime>

namespace platform {

namespace {
std::unique_ptr<DailyRewardTimer>& slotOfTimer() {
    static std::unique_ptr<DailyRewardTimer> impl;
    return impl;
}
}  // namespace

MidnightRewardTimer::MidnightRewardTimer(Clock clock) : clock_(std::move(clock)) {
    if (!clock_) clock_ = [] { return std::chrono::system_clock::now(); };
}

std::chrono::seconds MidnightRewardTimer::timeLeft() const {
    const auto now = clock_();
    std::time_t tt = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&tt, &tm);
    tm.tm_hour = 0;
    tm.tm_min = 0;
    tm.tm_sec = 0;
    tm.tm_mday += 1;  // mktime normalises the month and year
    tm.tm_isdst = -1;
    std::time_t midnight = std::mktime(&tm);
    // A part of a second left counts as a whole one, so now + timeLeft()
    // lands on midnight itself, not a second before.
    auto left = std::chrono::ceil<std::chrono::seconds>(std::chrono::system_clock::from_time_t(midnight) - now);
    return left.count() < 0 ? std::chrono::seconds(0) : left;
}

DailyRewardTimer& dailyRewardTimer() {
    auto& impl = slotOfTimer();
    if (!impl) impl = std::make_unique<MidnightRewardTimer>();
    return *impl;
}

void setDailyRewardTimer(std::unique_ptr<DailyRewardTimer> impl) { slotOfTimer() = std::move(impl); }

void resetTimerForTests() { slotOfTimer().reset(); }

}  // namespace platform
