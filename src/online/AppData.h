#pragma once
// One row of the more-games panel: the app's icon and name; a click opens
// the app's page in the store.
//
// Icons are downloaded once and cached as PNG files in the data folder's
// "icon_cache" folder, under a name made here from the app's display name
// (never the remote text itself): a short slug of its letters and digits and
// a hash of the whole name, so two apps never share a file and no name can
// reach outside the folder.
//
// A downloaded icon is held to picture limits of its own (at most 1 MiB and
// 1024 x 1024 pixels, checked before decoding), and is kept, in memory and
// in the cache, shrunk to at most kIconSide pixels on its longer side. The
// cache holds at most kMaxCachedIcons files and kMaxIconCacheBytes bytes:
// past either, the least recently used icons are removed first.
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/Object.h"
#include "engine/Ui.h"

class AppData : public eng::ComponentOf<AppData> {
public:
    int id = 0;
    eng::Ref<eng::Image> appIcon;
    eng::Ref<eng::Text> appName;
    std::string appname;
    eng::Sprite iconSprite;
    std::string packageName;
    std::string appIconUrl;

    void SetupApp(int id, const std::string& App_Name, const std::string& Package_Name, const std::string& Image);
    void SetAppIcon();
    void GetTexture();
    // Opens the store page of packageName when it is a well-formed package id.
    void OnClick();

    // Icons are drawn 104 pixels square.
    static constexpr int kIconSide = 128;
    static constexpr size_t kMaxCachedIcons = 64;
    static constexpr uintmax_t kMaxIconCacheBytes = uintmax_t{2} << 20;
    // Removes the least recently used cached icons while the cache is over
    // either bound.
    static void trimIconCache();

    // "<slug>_<16 hex digits>.png": the slug is at most 24 of the name's
    // ASCII letters and digits (lower case, other runs as one '_').
    static std::string iconFileName(const std::string& displayName);
    static std::filesystem::path iconCacheDir();
    // Dot-separated segments of letters, digits and '_', each starting with
    // a letter, at least two, at most 255 characters in all.
    static bool isPackageId(const std::string& id);

    // A row template: the icon (a placeholder picture until the icon comes),
    // the name below it, the row itself a button.
    static std::shared_ptr<eng::GameObject> makeRowTemplate();
};
