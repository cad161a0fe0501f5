// The browser has no secret service (and no D-Bus session bus, so the
// program's store is the local one): this store keeps nothing and says so.
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/Log.h"
#include "platform/Overlay.h"
#include "platform/SecretStore.h"

namespace platform {

// Lookups waiting for the next update step, where they are answered.
class DesktopSecretStore::Worker {
public:
    std::vector<Found> waiting;
};

DesktopSecretStore::DesktopSecretStore() : worker_(std::make_unique<Worker>()) {
    Worker* w = worker_.get();
    ticker_ = addTicker([w] {
        auto answers = std::move(w->waiting);
        w->waiting.clear();
        for (auto& done : answers)
            if (done) done(std::nullopt);
    });
}

DesktopSecretStore::~DesktopSecretStore() { removeTicker(ticker_); }

void DesktopSecretStore::store(const std::string&, const std::string& label, const std::string&) {
    eng::Log::info("Secrets: the browser has no secret service: \"" + label + "\" is not kept");
}

void DesktopSecretStore::lookup(const std::string&, Found done) {
    worker_->waiting.push_back(std::move(done));
}

void DesktopSecretStore::forget(const std::string&) {}

}  // namespace platform
