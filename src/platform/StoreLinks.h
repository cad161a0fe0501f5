#pragma once
// Store links: the app's own store page (rate us) and the store's list of
// the maker's apps. The addresses are settings (platform/Settings.h).
#include <memory>
#include <string>

namespace platform {

class StoreLinks {
public:
    virtual ~StoreLinks() = default;
    virtual bool openRatePage() = 0;
    virtual bool openOtherApps() = 0;
};

// Opens a web or store link with the opener the link_opener setting names
// (eng::openLink; a recorder in tests, tools and benchmarks).
bool openLink(const std::string& url);

// Opens the links with the desktop's browser (openLink above).
class BrowserStoreLinks : public StoreLinks {
public:
    bool openRatePage() override;
    bool openOtherApps() override;
};

StoreLinks& storeLinks();
void setStoreLinks(std::unique_ptr<StoreLinks> impl);

}  // namespace platform
