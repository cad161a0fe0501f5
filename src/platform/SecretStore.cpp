/*
 * Keeps secrets in memory for one run and picks which store the program uses. A lookup queues its
 * answer and a ticker hands it over later, so a caller never gets it inside its own call.
 * secretStore() chooses when the slot is empty, by whether a session bus is available, and keeps
 * that choice until it is replaced or reset.
 */
#include "platform/SecretStore.h"

#include <map>
#include <utility>
#include <vector>

#include "engine/Log.h"
#include "platform/Notifications.h"
#include "platform/Overlay.h"

namespace platform {

namespace {

std::unique_ptr<SecretStore>& slotOfSecrets() {
    static std::unique_ptr<SecretStore> impl;
    return impl;
}

}  // namespace

// ---- the local store ----

struct LocalSecretStore::Impl {
    std::map<std::string, std::string> kept;
    // Each answer is fixed when its lookup is asked, so a store or forget made before the next
    // tick does not change it.
    std::vector<std::pair<Found, std::optional<std::string>>> due;
    bool told = false;
    uint64_t ticker = 0;
};

LocalSecretStore::LocalSecretStore() : impl_(std::make_unique<Impl>()) {
    Impl* impl = impl_.get();
    impl_->ticker = addTicker([impl] {
        // Emptied before the callbacks run, since one may call lookup() and grow the list; that
        // answer waits for the next tick.
        auto due = std::exchange(impl->due, {});
        for (auto& [done, secret] : due)
            if (done) done(std::move(secret));
    });
}

// The ticker holds a bare pointer to Impl, so it must go first.
LocalSecretStore::~LocalSecretStore() { removeTicker(impl_->ticker); }

void LocalSecretStore::store(const std::string& name, const std::string& label, const std::string& secret) {
    if (!impl_->told) {
        impl_->told = true;
        eng::Log::info("Secrets: no secret store can be reached: \"" + label + "\" is kept for this run only");
    }
    impl_->kept[name] = secret;
}

void LocalSecretStore::lookup(const std::string& name, Found done) {
    auto it = impl_->kept.find(name);
    impl_->due.emplace_back(std::move(done),
                            it == impl_->kept.end() ? std::nullopt : std::optional<std::string>(it->second));
}

void LocalSecretStore::forget(const std::string& name) { impl_->kept.erase(name); }

SecretStore& secretStore() {
    auto& impl = slotOfSecrets();
    if (!impl) {
        if (LocalNotifications::sessionBusAvailable()) {
            impl = std::make_unique<DesktopSecretStore>();
        } else {
            eng::Log::info("Secrets: no D-Bus session bus, so no secret store: nothing is kept across restarts");
            impl = std::make_unique<LocalSecretStore>();
        }
    }
    return *impl;
}

void setSecretStore(std::unique_ptr<SecretStore> impl) { slotOfSecrets() = std::move(impl); }

void resetSecretsForTests() { slotOfSecrets().reset(); }

}  // namespace platform
