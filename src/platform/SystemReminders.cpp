/*
 * Shows reminders through libnotify on a worker thread, so the caller never waits for the
 * desktop's answer. show() puts a copy in a queue, the worker takes reminders out in order and
 * presents them, and each leaves one result line that report() hands over. The queue, the lines
 * and the stop flag are shared under one mutex, while the loaded library belongs to the worker
 * alone.
 */
#include "platform/SystemReminders.h"

#include <dlfcn.h>
#include <libnotify/notify.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>

#include "platform/Notifications.h"

namespace platform {
namespace {

std::string describe(const LocalNotification& n) { return n.title + " - " + n.body; }

// libnotify, loaded by the worker when it first shows a reminder: a run that
// shows none (headless, tests, tools) never maps it and the desktop
// libraries it brings.
struct NotifyLibrary {
    void* handle = nullptr;
    decltype(&notify_init) init = nullptr;
    decltype(&notify_is_initted) isInitted = nullptr;
    decltype(&notify_uninit) uninit = nullptr;
    decltype(&notify_notification_new) newNotification = nullptr;
    decltype(&notify_notification_set_timeout) setTimeout = nullptr;
    decltype(&notify_notification_show) show = nullptr;
    decltype(&g_error_free) errorFree = nullptr;
    decltype(&g_object_unref) objectUnref = nullptr;

    bool load() {
        // RTLD_NOW makes a library with unresolved symbols fail here rather than at a later call,
        // and RTLD_LOCAL keeps its symbols from serving libraries loaded afterwards.
        handle = dlopen("libnotify.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!handle) return false;
        bool all = true;
        auto get = [&](auto& fn, const char* name) {
            // The pointer type comes from the member being filled, so it follows the libnotify
            // header. dlsym on a handle also searches the library's dependencies, which is how the
            // two GLib functions are found.
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(handle, name));
            all = all && fn;
        };
        get(init, "notify_init");
        get(isInitted, "notify_is_initted");
        get(uninit, "notify_uninit");
        get(newNotification, "notify_notification_new");
        get(setTimeout, "notify_notification_set_timeout");
        get(show, "notify_notification_show");
        get(errorFree, "g_error_free");     // GLib, which libnotify brings
        get(objectUnref, "g_object_unref");
        return all;
    }
    // Stays loaded to the end of the process (see MixerAudio::Library).
};

// The desktop's notification service, spoken to on a worker thread. What it
// has to report comes back to the main thread through report().
class DesktopReminders : public SystemReminders {
public:
    DesktopReminders() : worker_([this] { run(); }) {}
    ~DesktopReminders() override {
        {
            std::lock_guard lock(m_);
            // Set under the mutex so the worker cannot miss it between testing its condition and
            // going to sleep. The join then lasts until the reminders still queued have been
            // presented.
            stop_ = true;
        }
        cv_.notify_one();
        worker_.join();
    }
    DesktopReminders(const DesktopReminders&) = delete;
    DesktopReminders& operator=(const DesktopReminders&) = delete;

    void show(const LocalNotification& n) override {
        {
            std::lock_guard lock(m_);
            queue_.push_back(n);
        }
        cv_.notify_one();
    }

    // Lines for the log, written by the main thread.
    std::vector<std::string> report() override {
        std::lock_guard lock(m_);
        return std::exchange(lines_, {});
    }

private:
    void run() {
        for (;;) {
            LocalNotification n;
            {
                std::unique_lock lock(m_);
                cv_.wait(lock, [this] { return stop_ || !queue_.empty(); });
                // Only an empty queue ends the loop: if stop arrives with two reminders waiting,
                // both are still presented first.
                if (queue_.empty()) break;
                n = queue_.front();
                queue_.pop_front();
            }
            // Runs without the mutex, so show() and report() are not held up while the
            // notification service answers.
            std::string line = present(n);
            std::lock_guard lock(m_);
            lines_.push_back(std::move(line));
        }
        if (lib_ && lib_->isInitted()) lib_->uninit();
    }

    std::string present(const LocalNotification& n) {
        if (!lib_) {
            auto lib = std::make_unique<NotifyLibrary>();
            // Kept only when every function was found, so a non-null lib_ means all its pointers
            // can be called. After a failed load the next reminder tries again.
            if (lib->load()) lib_ = std::move(lib);
        }
        NotifyLibrary* lib = lib_.get();
        if (!lib || (!lib->isInitted() && !lib->init("Rummy")))
            return "Notifications: the desktop's notification service cannot be used; reminder: " + describe(n);
        NotifyNotification* note = lib->newNotification(n.title.c_str(), n.body.c_str(), "dialog-information");
        // The timeout is in milliseconds, so this asks for 10 seconds.
        lib->setTimeout(note, 10000);
        GError* err = nullptr;
        const bool ok = lib->show(note, &err);
        // The line copies the error's text, so it has to be built before the error is freed below.
        std::string line = ok ? "Notifications: shown on the desktop: " + describe(n)
                              : std::string("Notifications: the desktop did not show the reminder (") +
                                    (err ? err->message : "no reason given") + "); reminder: " + describe(n);
        if (err) lib->errorFree(err);
        // Gives up the reference that newNotification returned; the notification already handed to
        // the desktop does not depend on it.
        lib->objectUnref(note);
        return line;
    }

    std::unique_ptr<NotifyLibrary> lib_;  // worker thread only

    std::mutex m_;
    std::condition_variable cv_;
    std::deque<LocalNotification> queue_;
    std::vector<std::string> lines_;
    bool stop_ = false;
    // Declared last: members are built in this order, and the thread uses the mutex, condition and
    // queue as soon as it starts.
    std::thread worker_;
};

}  // namespace

std::string systemRemindersMissing() {
    return LocalNotifications::sessionBusAvailable() ? std::string() : "no desktop session bus";
}

std::unique_ptr<SystemReminders> makeSystemReminders() { return std::make_unique<DesktopReminders>(); }

}  // namespace platform
