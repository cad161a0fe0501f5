#pragma once
// The daily-reward timer: how long until the daily bonus can be collected
// again. The local one counts down to the next local midnight, when a new
// day (and with it the daily quests and the chest's first step) begins.
#include <chrono>
#include <functional>
#include <memory>

namespace platform {

class DailyRewardTimer {
public:
    virtual ~DailyRewardTimer() = default;
    virtual std::chrono::seconds timeLeft() const = 0;
};

class MidnightRewardTimer : public DailyRewardTimer {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    // The clock defaults to the system's wall clock.
    explicit MidnightRewardTimer(Clock clock = {});
    std::chrono::seconds timeLeft() const override;

private:
    Clock clock_;
};

DailyRewardTimer& dailyRewardTimer();
void setDailyRewardTimer(std::unique_ptr<DailyRewardTimer> impl);

}  // namespace platform
