/*
 * Keeps the game's timed reminders: they wait in a list mirrored to a JSON file in the data
 * directory, and a ticker shows each once its time has come. schedule() refuses until initialize()
 * has read the file back, so the saved list is merged before anything new is written over it. Both
 * load() and deliverDue() hand what has fallen due to show(), which raises a toast and then uses
 * either the presenter or the desktop's reminders. The single shared instance lives in a slot that
 * notifications() fills on first use.
 */
#include "platform/Notifications.h"

#include <sys/stat.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <limits>
#include <optional>
#include <mutex>
#include <thread>
#include <type_traits>

#include "engine/Files.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "platform/Overlay.h"
#include "platform/SystemReminders.h"
#include "platform/Toast.h"

namespace platform {

namespace {

std::unique_ptr<Notifications>& slotOfNotifications() {
    static std::unique_ptr<Notifications> impl;
    return impl;
}

// Whole seconds since the epoch are the file's unit; the cast drops the fraction, so a time read
// back can be up to a second earlier than the one scheduled.
int64_t toSeconds(WallClock::time_point t) {
    return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}
WallClock::time_point fromSeconds(int64_t s) { return WallClock::time_point(std::chrono::seconds(s)); }

constexpr int kMaxId = std::numeric_limits<int>::max();
// Ten years of 366 days, 316,224,000 seconds. The 64-bit first factor keeps the whole product in
// 64 bits.
constexpr int64_t kMaxSecondsAhead = int64_t{10} * 366 * 24 * 3600;

// A saved whole number from lo to hi; nothing for anything else.
std::optional<int64_t> integerWithin(const eng::Json& v, int64_t lo, int64_t hi) {
    // The parser holds non-negative numbers as unsigned, so these are tested first, and against hi
    // before the cast: 18446744073709551615 would otherwise turn into -1. Expects hi to be zero or
    // more.
    if (v.is_number_unsigned()) {
        const auto u = v.get<uint64_t>();
        if (u > static_cast<uint64_t>(hi)) return std::nullopt;
        return static_cast<int64_t>(u) >= lo ? std::optional<int64_t>(static_cast<int64_t>(u)) : std::nullopt;
    }
    if (!v.is_number_integer()) return std::nullopt;
    const auto i = v.get<int64_t>();
    if (i < lo || i > hi) return std::nullopt;
    return i;
}

std::string describe(const LocalNotification& n) { return n.title + " - " + n.body; }

}  // namespace

std::string formatLocalTime(WallClock::time_point t) {
    std::time_t tt = WallClock::to_time_t(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    // The format always gives 19 characters for a four-digit year, so 32 leaves room for the
    // terminator.
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

LocalNotifications::LocalNotifications() {
    // Nothing to deliver and no desktop reminder that may report: idle.
    ticker_ = addTicker(
        [this] {
            deliverDue(WallClock::now());
            if (desktop_)
                for (const auto& line : desktop_->report()) eng::Log::info(line);
        },
        [this] { return pending_.empty() && !desktop_; });
}

LocalNotifications::~LocalNotifications() {
    // The ticker's functions use this object, so it goes before the members they read.
    removeTicker(ticker_);
    if (desktop_) {
        desktop_.reset();  // waits for a reminder being shown
    }
}

std::filesystem::path LocalNotifications::scheduleFile() { return eng::Paths::dataDir() / "notifications.json"; }

bool LocalNotifications::sessionBusAvailable() {
    // A set address is taken at its word, without trying to connect; only without one is the
    // runtime directory looked at for a socket named "bus".
    if (const char* a = std::getenv("DBUS_SESSION_BUS_ADDRESS"); a && *a) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return false;
    struct stat st {};
    return ::stat((std::string(runtime) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

void LocalNotifications::setPresenter(Presenter p) { presenter_ = std::move(p); }

void LocalNotifications::grantConsent() {
    consent_ = true;
    eng::Log::info("Notifications: data-privacy consent granted");
}

void LocalNotifications::initialize() {
    // A second load would append the saved reminders to pending_ again.
    if (initialized_) return;
    initialized_ = true;
    eng::Log::info("Notifications: initialised");
    load(WallClock::now());
}

void LocalNotifications::load(WallClock::time_point now) {
    const auto file = scheduleFile();
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return;
    std::string why;
    auto text = eng::readWholeFile(file, &why, eng::JsonLimits{}.maxBytes);
    auto doc = text ? eng::parseJsonObject(*text, "the notification schedule") : std::nullopt;
    if (!doc || !doc->contains("pending") || !(*doc)["pending"].is_array()) {
        eng::Log::warning("Notifications: the schedule " + file.string() + " is unreadable" +
                          (why.empty() ? "" : " (" + why + ")") + "; it starts empty");
        // nextId_ and pending_ stay as they were, and the unreadable file stays on disk until the
        // next save() replaces it.
        return;
    }
    // Saved numbers are taken only within the range the game writes: an id
    // that fits an int, a time between the epoch and ten years from now
    // (both of which the clock can hold).
    const int64_t latest = toSeconds(now) + kMaxSecondsAhead;
    auto savedId = [](const eng::Json& v) { return integerWithin(v, 0, kMaxId); };
    auto savedTime = [latest](const eng::Json& v) -> std::optional<WallClock::time_point> {
        if (auto s = integerWithin(v, 0, latest)) return fromSeconds(*s);
        return std::nullopt;
    };
    if (doc->contains("next_id")) {
        if (auto id = savedId((*doc)["next_id"]))
            nextId_ = std::max(nextId_, static_cast<int>(*id));
        else
            eng::Log::warning("Notifications: dropped the saved next id " + (*doc)["next_id"].dump() +
                              ": a number out of range");
    }
    std::vector<LocalNotification> due;
    bool dropped = false;
    for (const auto& e : (*doc)["pending"]) {
        // Entries of the wrong shape are passed over without a log line and do not set dropped, so
        // they alone cause no rewrite.
        if (!e.is_object() || !e.contains("id") || !e["id"].is_number_integer() || !e.contains("title") ||
            !e["title"].is_string() || !e.contains("body") || !e["body"].is_string() || !e.contains("fire_at") ||
            !e["fire_at"].is_number_integer())
            continue;
        const auto id = savedId(e["id"]);
        const auto fireAt = savedTime(e["fire_at"]);
        const bool hasScheduledAt = e.contains("scheduled_at") && e["scheduled_at"].is_number_integer();
        // A missing scheduled_at becomes the epoch and the reminder is kept; one that is present
        // but out of range leaves this empty and the reminder is dropped below.
        const auto scheduledAt = hasScheduledAt ? savedTime(e["scheduled_at"]) : WallClock::time_point{};
        // Zero is allowed for next_id but not for a reminder, because schedule() returns 0 to say
        // that nothing was scheduled.
        if (!id || *id == 0 || !fireAt || !scheduledAt) {
            eng::Log::warning("Notifications: dropped the saved reminder " + e["id"].dump() + " (fire_at " +
                              e["fire_at"].dump() +
                              (hasScheduledAt ? ", scheduled_at " + e["scheduled_at"].dump() : std::string()) +
                              "): a number out of range");
            dropped = true;
            continue;
        }
        LocalNotification n{static_cast<int>(*id), e["title"].get<std::string>(), e["body"].get<std::string>(),
                            *fireAt, *scheduledAt};
        // Moves the counter up to the highest id loaded, even if next_id was missing or dropped:
        // with 7 saved, the next reminder gets 8.
        nextId_ = std::max(nextId_, n.id);
        (n.fireAt <= now ? due : pending_).push_back(std::move(n));
    }
    for (auto& n : due) {
        eng::Log::info("Notifications: #" + std::to_string(n.id) + " fell due while the game was closed (" +
                       formatLocalTime(n.fireAt) + ")");
        delivered_.push_back(n);
        show(n);
    }
    // Takes the reminders just shown, and those refused, out of the file, so the next start does
    // not meet them again.
    if (!due.empty() || dropped) save();
}

void LocalNotifications::save() const {
    eng::Json pending = eng::Json::array();
    for (const auto& n : pending_)
        pending.push_back({{"id", n.id},
                           {"title", n.title},
                           {"body", n.body},
                           {"fire_at", toSeconds(n.fireAt)},
                           {"scheduled_at", toSeconds(n.scheduledAt)}});
    std::string why;
    if (!eng::writeFileAtomically(scheduleFile(), eng::toJsonText({{"next_id", nextId_}, {"pending", pending}}), &why))
        eng::Log::warning("Notifications: the schedule could not be saved: " + why);
}

// Returns the new id, or 0 before initialize(). A time that is not after now still uses up an id,
// which is saved and returned, but nothing is queued.
int LocalNotifications::schedule(const std::string& title, const std::string& body, WallClock::time_point fireAt) {
    if (!initialized_) {
        eng::Log::warning("Notifications: not initialised; \"" + title + "\" was not scheduled");
        return 0;
    }
    const auto now = WallClock::now();
    // Ids go round rather than past the largest int.
    nextId_ = nextId_ >= kMaxId ? 1 : nextId_ + 1;
    LocalNotification n{nextId_, title, body, fireAt, now};
    if (fireAt <= now) {
        eng::Log::info("Notifications: #" + std::to_string(n.id) + " is for " + formatLocalTime(fireAt) +
                       ", which has already passed; it will not be shown");
        save();
        return n.id;
    }
    pending_.push_back(n);
    eng::Log::info("Notifications: scheduled #" + std::to_string(n.id) + " at " + formatLocalTime(fireAt) + ": " +
                   describe(n));
    save();
    return n.id;
}

void LocalNotifications::cancelAllPending() {
    eng::Log::info("Notifications: cancelled " + std::to_string(pending_.size()) + " pending");
    pending_.clear();
    // Before initialize() the file has not been read, and saving would overwrite its reminders
    // with an empty list.
    if (initialized_) save();
}

void LocalNotifications::clearAllDelivered() {
    eng::Log::info("Notifications: cleared " + std::to_string(delivered_.size()) + " delivered");
    // Delivered reminders are not part of the file, so there is nothing to save.
    delivered_.clear();
}

void LocalNotifications::deliverDue(WallClock::time_point now) {
    if (pending_.empty()) return;
    // Due reminders leave pending_ before any is shown, so a presenter that schedules or cancels
    // cannot disturb this loop or the one below.
    std::vector<LocalNotification> due;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->fireAt <= now) {
            due.push_back(*it);
            // erase() returns the element after the removed one, so the iterator advances only in
            // the other branch.
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    if (due.empty()) return;
    for (auto& n : due) {
        delivered_.push_back(n);
        eng::Log::info("Notifications: delivered #" + std::to_string(n.id) + ": " + describe(n));
        show(n);
    }
    save();
}

void LocalNotifications::show(const LocalNotification& scheduled) {
    // The title and body as scheduled are the keys of what the player
    // reads, in the language of the moment it is shown.
    LocalNotification n = scheduled;
    n.title = translate(scheduled.title, scheduled.title).first;
    n.body = translate(scheduled.body, scheduled.body).first;
    showToast(n.title + ": " + n.body, ToastLength::Long);
    // A presenter takes the place of the desktop reminder, not of the toast, which has already
    // been raised.
    if (presenter_) {
        presenter_(n);
        return;
    }
    // An empty answer means desktop reminders can be used; otherwise the reason and the text go to
    // the log.
    if (std::string why = systemRemindersMissing(); !why.empty()) {
        eng::Log::info("Notifications: " + why + "; reminder: " + describe(n));
        return;
    }
    // Made at the first reminder that needs it and kept until destruction. From then on the ticker
    // no longer counts as idle, since it has reports to collect.
    if (!desktop_) desktop_ = makeSystemReminders();
    desktop_->show(n);
}

Notifications& notifications() {
    auto& impl = slotOfNotifications();
    if (!impl) impl = std::make_unique<LocalNotifications>();
    return *impl;
}

// Destroys the previous instance, so references obtained earlier from notifications() end here.
// After a null, the next call to notifications() makes a new LocalNotifications.
void setNotifications(std::unique_ptr<Notifications> impl) { slotOfNotifications() = std::move(impl); }

void resetNotificationsForTests() { slotOfNotifications().reset(); }

}  // namespace platform
