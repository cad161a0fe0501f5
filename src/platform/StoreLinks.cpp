/*
 * Sends the rate page and other apps addresses from the settings to the configured link opener,
 * through one replaceable StoreLinks object made on first use.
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

bool openLink(const std::string& url) { return eng::openLink(url, linkOpener()); }

bool BrowserStoreLinks::openRatePage() { return openLink(rateLink()); }
bool BrowserStoreLinks::openOtherApps() { return openLink(otherAppsLink()); }

StoreLinks& storeLinks() {
    auto& impl = slotOfLinks();
    if (!impl) impl = std::make_unique<BrowserStoreLinks>();
    return *impl;
}

// Destroys the previous object, so references taken from storeLinks() earlier must not be used
// afterwards.
void setStoreLinks(std::unique_ptr<StoreLinks> impl) { slotOfLinks() = std::move(impl); }

void resetStoreLinksForTests() { slotOfLinks().reset(); }

}  // namespace platform
