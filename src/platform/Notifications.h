#pragma once
// The local-notifications module: consent, initialisation, scheduling at a
// date and time, cancelling pending and clearing delivered notifications.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace platform {

using WallClock = std::chrono::system_clock;

struct LocalNotification {
    int id = 0;
    std::string title;
    std::string body;
    WallClock::time_point fireAt;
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

// The desktop stand-in: keeps the lists in memory and writes every call to
// the log. While the game runs, a notification whose time has come moves to
// the delivered list and shows as a toast.
class LocalNotifications : public Notifications {
public:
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

private:
    bool consent_ = false;
    bool initialized_ = false;
    int nextId_ = 0;
    uint64_t ticker_ = 0;
    std::vector<LocalNotification> pending_;
    std::vector<LocalNotification> delivered_;
};

// Local date-time text, "YYYY-MM-DD HH:MM:SS".
std::string formatLocalTime(WallClock::time_point t);

Notifications& notifications();
void setNotifications(std::unique_ptr<Notifications> impl);

}  // namespace platform
