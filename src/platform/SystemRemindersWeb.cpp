// Reminders in the browser: the page's Notification API once the player has
// allowed it (the page asks at the player's next click after the game first
// wanted to show one, since browsers only ask on a gesture); until then the
// game's own toast is all there is.
#include <emscripten.h>

#include <utility>

#include "platform/SystemReminders.h"

namespace platform {
namespace {

// "granted", "denied", "default", or "none" without the API.
EM_JS(int, rummy_notification_permission, (), {
    if (typeof Notification === "undefined") return -1;
    if (Notification.permission === "granted") return 1;
    if (Notification.permission === "denied") return 0;
    // Asked at the next click of the player (see the page's script).
    Module.rummyWantsNotifications = true;
    return 2;
});

// 1 when the browser took the notification.
EM_JS(int, rummy_show_notification, (const char* title_c, const char* body_c), {
    try {
        new Notification(UTF8ToString(title_c), {body: UTF8ToString(body_c)});
        return 1;
    } catch (e) {
        return 0;
    }
});

class BrowserReminders : public SystemReminders {
public:
    void show(const LocalNotification& n) override {
        const bool ok = rummy_show_notification(n.title.c_str(), n.body.c_str()) != 0;
        lines_.push_back(std::string(ok ? "Notifications: shown by the browser: "
                                        : "Notifications: the browser did not show the reminder: ") +
                         n.title + " - " + n.body);
    }
    std::vector<std::string> report() override { return std::exchange(lines_, {}); }

private:
    std::vector<std::string> lines_;
};

}  // namespace

std::string systemRemindersMissing() {
    switch (rummy_notification_permission()) {
        case 1:
            return {};
        case 0:
            return "the player has not allowed the browser's notifications";
        case 2:
            return "the browser's notifications are not allowed yet";
        default:
            return "the browser has no notifications";
    }
}

std::unique_ptr<SystemReminders> makeSystemReminders() { return std::make_unique<BrowserReminders>(); }

}  // namespace platform
