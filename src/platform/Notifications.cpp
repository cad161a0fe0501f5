#include "platform/Notifications.h"

#include <algorithm>
#include <ctime>

#include "engine/Log.h"
#include "platform/Overlay.h"
#include "platform/Toast.h"

namespace platform {

namespace {
std::unique_ptr<Notifications>& slotOfNotifications() {
    static std::unique_ptr<Notifications> impl;
    return impl;
}
}  // namespace

std::string formatLocalTime(WallClock::time_point t) {
    std::time_t tt = WallClock::to_time_t(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

LocalNotifications::LocalNotifications() {
    ticker_ = addTicker([this] { deliverDue(WallClock::now()); });
}

LocalNotifications::~LocalNotifications() { removeTicker(ticker_); }

void LocalNotifications::grantConsent() {
    consent_ = true;
    eng::Log::info("Notifications: data-privacy consent granted");
}

void LocalNotifications::initialize() {
    initialized_ = true;
    eng::Log::info("Notifications: initialised");
}

int LocalNotifications::schedule(const std::string& title, const std::string& body, WallClock::time_point fireAt) {
    if (!initialized_) {
        eng::Log::warning("Notifications: not initialised; \"" + title + "\" was not scheduled");
        return 0;
    }
    LocalNotification n{++nextId_, title, body, fireAt};
    pending_.push_back(n);
    eng::Log::info("Notifications: scheduled #" + std::to_string(n.id) + " at " + formatLocalTime(fireAt) + ": " +
                   title + " - " + body);
    return n.id;
}

void LocalNotifications::cancelAllPending() {
    eng::Log::info("Notifications: cancelled " + std::to_string(pending_.size()) + " pending");
    pending_.clear();
}

void LocalNotifications::clearAllDelivered() {
    eng::Log::info("Notifications: cleared " + std::to_string(delivered_.size()) + " delivered");
    delivered_.clear();
}

void LocalNotifications::deliverDue(WallClock::time_point now) {
    if (pending_.empty()) return;
    std::vector<LocalNotification> due;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->fireAt <= now) {
            due.push_back(*it);
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& n : due) {
        delivered_.push_back(n);
        eng::Log::info("Notifications: delivered #" + std::to_string(n.id) + ": " + n.title + " - " + n.body);
        showToast(n.title + ": " + n.body, ToastLength::Long);
    }
}

Notifications& notifications() {
    auto& impl = slotOfNotifications();
    if (!impl) impl = std::make_unique<LocalNotifications>();
    return *impl;
}

void setNotifications(std::unique_ptr<Notifications> impl) { slotOfNotifications() = std::move(impl); }

void resetNotificationsForTests() { slotOfNotifications().reset(); }

}  // namespace platform
