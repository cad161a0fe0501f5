#pragma once
// Store links: the app's own store page (rate us) and the store's list of
// the maker's apps. The addresses are settings (platform/Settings.h).
#include <memory>

namespace platform {

class StoreLinks {
public:
    virtual ~StoreLinks() = default;
    virtual bool openRatePage() = 0;
    virtual bool openOtherApps() = 0;
};

// Opens the links with the desktop's browser (eng::openLink).
class BrowserStoreLinks : public StoreLinks {
public:
    bool openRatePage() override;
    bool openOtherApps() override;
};

StoreLinks& storeLinks();
void setStoreLinks(std::unique_ptr<StoreLinks> impl);

}  // namespace platform
