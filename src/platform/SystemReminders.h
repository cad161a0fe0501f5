#pragma once
// The system's own way of showing a reminder outside the game (the game
// shows it as a toast as well). The desktop's is its notification service
// (SystemReminders.cpp); the browser's is the page's Notification API, once
// the player has allowed it (SystemRemindersWeb.cpp).
#include <memory>
#include <string>
#include <vector>

#include "platform/Notifications.h"

namespace platform {

class SystemReminders {
public:
    virtual ~SystemReminders() = default;
    // Hands one reminder (texts already translated) to the system.
    virtual void show(const LocalNotification& n) = 0;
    // Log lines of what happened since the last call (main thread).
    virtual std::vector<std::string> report() = 0;
};

// Why the system cannot show reminders now ("" when it can): the log line
// says so instead.
std::string systemRemindersMissing();
// The system's reminders; call only while systemRemindersMissing() is "".
std::unique_ptr<SystemReminders> makeSystemReminders();

}  // namespace platform
