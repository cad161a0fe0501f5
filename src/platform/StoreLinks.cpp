/*
 * Opens the store pages through one replaceable object, built on first use, and asks the settings
 * for the address at each call.
 */
#include "platform/StoreLinks.h"

#include "engine/Links.h"
#include "platform/Settings.h"

namespace platform {

namespace {
std::unique_ptr<StoreLinks>& slotOfLinks() {
    static std::unique_ptr<StoreLinks> impl;
    return impl;
}
}  // namespace

bool BrowserStoreLinks::openRatePage() { return eng::openLink(rateLink()); }
bool BrowserStoreLinks::openOtherApps() { return eng::openLink(otherAppsLink()); }

StoreLinks& storeLinks() {
    auto& impl = slotOfLinks();
    if (!impl) impl = std::make_unique<BrowserStoreLinks>();
    return *impl;
}

// Passing null is allowed: the next storeLinks() then builds the browser version again.
void setStoreLinks(std::unique_ptr<StoreLinks> impl) { slotOfLinks() = std::move(impl); }

void resetStoreLinksForTests() { slotOfLinks().reset(); }

}  // namespace platform
