#pragma once
// The local-notifications module: consent, initialisation, scheduling at a
// date and time, cancelling pending and clearing delivered notifications.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class SystemReminders;

using WallClock = std::chrono::system_clock;

struct LocalNotification {
    int id = 0;
    std::string title;
    std::string body;
    WallClock::time_point fireAt;
    WallClock::time_point scheduledAt;
};

class Notifications {
public:
    virtual ~Notifications() = default;
    virtual void grantConsent() = 0;
    virtual void initialize() = 0;
    virtual bool isInitialized() const = 0;
    // Returns the notification's id (0 when the module is not initialised).
    virtual int schedule(const std::string& title, const std::string& body, WallClock::time_point fireAt) = 0;
    virtual void cancelAllPending() = 0;
    virtual void clearAllDelivered() = 0;
    virtual std::vector<LocalNotification> pending() const = 0;
    virtual std::vector<LocalNotification> delivered() const = 0;
};

// The desktop module. A notification is shown with its title and body
// looked up through the translator (Overlay.h), the texts as scheduled being
// the keys; pending() and delivered() keep them as scheduled.
// The pending notifications are kept in the data folder
// ("notifications.json"), so they outlive the program: initialize() reads
// them back, and one that fell due while the game was closed is shown then.
// While the game runs, a notification whose time has come is shown at once
// (and as a toast in the game).
//
// Showing goes through the desktop's notification service (libnotify, on a
// worker thread so the frame loop never waits for D-Bus) when a session bus
// exists; without one, and when the service refuses, the reminder is
// written to the log instead. A notification scheduled for a moment that
// has already passed is kept out of the schedule (a log line says so): it
// is never shown.
class LocalNotifications : public Notifications {
public:
    // Shows one due notification on the desktop (tests replace it).
    using Presenter = std::function<void(const LocalNotification&)>;

    LocalNotifications();
    ~LocalNotifications() override;
    LocalNotifications(const LocalNotifications&) = delete;
    LocalNotifications& operator=(const LocalNotifications&) = delete;

    void grantConsent() override;
    void initialize() override;
    bool isInitialized() const override { return initialized_; }
    int schedule(const std::string& title, const std::string& body, WallClock::time_point fireAt) override;
    void cancelAllPending() override;
    void clearAllDelivered() override;
    std::vector<LocalNotification> pending() const override { return pending_; }
    std::vector<LocalNotification> delivered() const override { return delivered_; }
    bool consentGranted() const { return consent_; }

    // Delivers every pending notification due at now (also run once a frame).
    void deliverDue(WallClock::time_point now);

    // A presenter of one's own; null goes back to the desktop's.
    void setPresenter(Presenter p);
    // "<data folder>/notifications.json".
    static std::filesystem::path scheduleFile();
    // True when a D-Bus session bus can be reached (DBUS_SESSION_BUS_ADDRESS,
    // or the "bus" socket in XDG_RUNTIME_DIR).
    static bool sessionBusAvailable();

private:
    void show(const LocalNotification& n);
    void load(WallClock::time_point now);
    void save() const;

    bool consent_ = false;
    bool initialized_ = false;
    int nextId_ = 0;
    uint64_t ticker_ = 0;
    std::vector<LocalNotification> pending_;
    std::vector<LocalNotification> delivered_;
    Presenter presenter_;
    std::unique_ptr<SystemReminders> desktop_;
};

// Local date-time text, "YYYY-MM-DD HH:MM:SS".
std::string formatLocalTime(WallClock::time_point t);

Notifications& notifications();
void setNotifications(std::unique_ptr<Notifications> impl);

}  // namespace platform
