#include "online/AppData.h"

#include <algorithm>
#include <cmath>
#include <system_error>
#include <vector>

#include "art/OnlineIcons.h"
#include "art/Raster.h"
#include "engine/Http.h"
#include "engine/ImageCodec.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/UserText.h"
#include "platform/Overlay.h"
#include "platform/StoreLinks.h"
#include "ui/SceneKit.h"

namespace fs = std::filesystem;

// "Ludo 3D!" gives the slug "ludo_3d": the space becomes '_', and the '_' made from '!' is trimmed
// again at the end.
std::string AppData::iconFileName(const std::string& displayName) {
    constexpr size_t kSlugMax = 24;
    std::string slug;
    // Read as unsigned, the bytes of a non-ASCII letter are plain values above 127 and count as
    // separators.
    for (unsigned char c : displayName) {
        if (slug.size() >= kSlugMax) break;
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            slug += static_cast<char>(c);
        } else if (c >= 'A' && c <= 'Z') {
            slug += static_cast<char>(c - 'A' + 'a');
        } else if (!slug.empty() && slug.back() != '_') {
            slug += '_';
        }
    }
    while (!slug.empty() && slug.back() == '_') slug.pop_back();
    // A name without ASCII letters or digits has no slug left; the hash still tells such names
    // apart.
    if (slug.empty()) slug = "app";
    // Changing this hash changes the file names, so icons already cached would no longer be found.
    uint64_t h = 1469598103934665603ull;  // FNV-1a of the whole name
    for (unsigned char c : displayName) {
        h ^= c;
        h *= 1099511628211ull;
    }
    // Sixteen hex digits and the terminating zero.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return slug + "_" + hex + ".png";
}

fs::path AppData::iconCacheDir() { return eng::Paths::cacheDir() / "icon_cache"; }

// atStart is true while a segment still waits for its first character. "a.b1" passes with two
// segments; "abc" has only one, and "a.b." ends with atStart still true, so both fail.
bool AppData::isPackageId(const std::string& id) {
    if (id.empty() || id.size() > 255) return false;
    int segments = 0;
    bool atStart = true;
    for (char c : id) {
        if (c == '.') {
            if (atStart) return false;  // an empty segment
            atStart = true;
            continue;
        }
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (atStart) {
            if (!letter) return false;
            atStart = false;
            ++segments;
        } else if (!letter && !digit && c != '_') {
            return false;
        }
    }
    return !atStart && segments >= 2;
}

void AppData::SetupApp(int rowId, const std::string& App_Name, const std::string& Package_Name,
                       const std::string& Image) {
    id = rowId;
    appname = eng::cleanLabelText(App_Name);
    packageName = Package_Name;
    appIconUrl = Image;
    if (auto* t = appName.get()) {
        t->richText = false;  // the name is text from the web, never markup
        t->text = appname;
        t->font = platform::ui::fontFor(appname);
    }
    SetAppIcon();
}

namespace {

// An icon larger than a store icon (512 x 512) needs is refused before its
// pixels are decoded: decoding happens between two frames.
constexpr eng::PictureLimits kIconLimits{size_t{1} << 20, uint64_t{1024} * 1024};

// The icon at the size it is kept: at most kIconSide on its longer side,
// proportions kept.
eng::Sprite fitted(std::shared_ptr<eng::Picture> pic) {
    const int longer = std::max(pic->width(), pic->height());
    if (longer <= AppData::kIconSide) return pic;
    const double k = static_cast<double>(AppData::kIconSide) / longer;
    const int w = std::max(1, static_cast<int>(std::lround(pic->width() * k)));
    const int h = std::max(1, static_cast<int>(std::lround(pic->height() * k)));
    auto out = std::make_shared<eng::Picture>(art::resized(*pic, w, h));
    out->name = pic->name;
    return out;
}

}  // namespace

void AppData::SetAppIcon() {
    const fs::path file = iconCacheDir() / iconFileName(appname);
    std::error_code ec;
    if (fs::exists(file, ec)) {
        if (auto pic = eng::loadImageFile(file, nullptr, kIconLimits)) {
            iconSprite = fitted(std::move(pic));
            if (auto* img = appIcon.get()) img->sprite = iconSprite;
            // Used now: the last to leave the cache.
            fs::last_write_time(file, fs::file_time_type::clock::now(), ec);
            return;
        }
        eng::Log::error("Exceprion: the cached icon " + file.string() + " could not be read; it is fetched again");
        if (fs::is_regular_file(fs::symlink_status(file, ec))) fs::remove(file, ec);
    }
    GetTexture();
}

void AppData::GetTexture() {
    eng::Ref<AppData> self(this);
    eng::Http::get(appIconUrl, [self](const eng::HttpResponse& r) {
        auto* row = self.get();
        if (!row) return;
        if (!r.ok) {
            eng::Log::error(r.error.empty() ? "the icon could not be downloaded" : r.error);
            return;
        }
        std::string why;
        auto decoded = eng::decodeImage(std::vector<uint8_t>(r.body.begin(), r.body.end()), &why, kIconLimits);
        if (!decoded) {
            eng::Log::error("the icon " + eng::urlForLog(row->appIconUrl) + " could not be used: " + why);
            return;
        }
        decoded->name = eng::urlForLog(row->appIconUrl);
        eng::Sprite pic = fitted(std::move(decoded));
        row->iconSprite = pic;
        if (auto* img = row->appIcon.get()) img->sprite = pic;
        const fs::path file = iconCacheDir() / iconFileName(row->appname);
        std::error_code ec;
        if (fs::exists(file, ec)) return;
        fs::create_directories(file.parent_path(), ec);
        if (!eng::savePng(*pic, file)) {
            eng::Log::error("Exceprion: the icon could not be saved as " + file.string());
            return;
        }
        trimIconCache();
    });
}

void AppData::trimIconCache() {
    struct Entry {
        fs::path path;
        fs::file_time_type used;
        uintmax_t bytes;
    };
    std::vector<Entry> icons;
    std::error_code ec;
    for (fs::directory_iterator it(iconCacheDir(), ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        if (p.extension() != ".png" || !it->is_regular_file(ec)) continue;
        const auto used = fs::last_write_time(p, ec);
        const auto bytes = fs::file_size(p, ec);
        if (!ec) icons.push_back({p, used, bytes});
    }
    std::sort(icons.begin(), icons.end(), [](const Entry& a, const Entry& b) { return a.used < b.used; });
    uintmax_t total = 0;
    for (const auto& e : icons) total += e.bytes;
    size_t count = icons.size();
    for (const auto& e : icons) {
        if (count <= kMaxCachedIcons && total <= kMaxIconCacheBytes) break;
        if (!fs::remove(e.path, ec)) continue;
        eng::Log::info("Icon cache: removed the least recently used " + e.path.filename().string());
        --count;
        total -= e.bytes;
    }
}

void AppData::OnClick() {
    if (!isPackageId(packageName)) {
        eng::Log::warning("Refused to open the store for \"" + packageName.substr(0, 80) +
                          "\": not a package identifier");
        return;
    }
    platform::openLink("market://details?id=" + packageName);
}

std::shared_ptr<eng::GameObject> AppData::makeRowTemplate() {
    auto row = eng::GameObject::createTemplate("AppRow");
    row->size = {128, 170};
    auto* bg = row->addComponent<eng::Image>();
    bg->color = eng::Color::rgba8(255, 255, 255, 0);  // the row's hit area
    auto* app = row->addComponent<AppData>();
    eng::GameObject* icon =
        kit::picture(row.get(), "Icon", art::appPlaceholderIcon(), {104, 104}, {0, 26, 0}, eng::Color::white(), false);
    app->appIcon = icon->getComponent<eng::Image>();
    eng::GameObject* name = kit::label(row.get(), "Name", "", {128, 56}, {0, -58, 0}, 17, kit::Palette::text());
    auto* t = name->getComponent<eng::Text>();
    t->wrap = true;
    t->richText = false;
    app->appName = t;
    row->addComponent<eng::Button>()->onClick.addListener(app, &AppData::OnClick);
    return row;
}
