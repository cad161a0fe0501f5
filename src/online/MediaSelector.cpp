/*
 * Turns a picked or saved picture file into the sprites shown as the player's portrait. A pick
 * goes from OnClickLoadImage to MediaPickCallback, and a saved path through SetUserProfilePic and
 * LoadPicture; both reach loadPortrait, which takes the shrunk picture from LoadPNG and rounds it.
 * LoadPNG keeps the outcome for one file in last_, and loadPortrait adds the round version to that
 * same entry. The preferences "userCustomAvatar" and "DP" carry the choice between these paths,
 * and lastFailure carries the reason to the log.
 */
#include "online/MediaSelector.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "engine/ImageCodec.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"
#include "engine/Scene.h"
#include "online/UserDP.h"
#include "platform/GalleryPicker.h"
#include "online/UserProfileManager.h"
#include "ui/MenuHooks.h"


namespace {

// A picture no larger than maxEdge on its longer side (averaging the source
// pixels that fall on each target pixel); smaller pictures are kept as they are.
std::shared_ptr<eng::Picture> fitWithin(const std::shared_ptr<eng::Picture>& src, int maxEdge) {
    const int w = src->width(), h = src->height();
    if (w <= maxEdge && h <= maxEdge) return src;
    // One scale serves both sides, which keeps the proportions: 2000x1000 with maxEdge 512 gives
    // scale 0.256 and a 512x256 picture. The lower limit of 1 matters for very thin pictures:
    // 4000x2 would round to a height of 0.
    const double scale = static_cast<double>(maxEdge) / std::max(w, h);
    const int tw = std::max(1, static_cast<int>(w * scale + 0.5)), th = std::max(1, static_cast<int>(h * scale + 0.5));
    auto out = std::make_shared<eng::Picture>(tw, th);
    for (int y = 0; y < th; ++y) {
        // The source rows that fall on target row y. For 1000 rows shrunk to 256, row 0 covers
        // source rows 0 to 2. The max keeps at least one row in the range, so n below is never 0.
        const int y0 = y * h / th, y1 = std::max(y0 + 1, (y + 1) * h / th);
        for (int x = 0; x < tw; ++x) {
            const int x0 = x * w / tw, x1 = std::max(x0 + 1, (x + 1) * w / tw);
            uint64_t r = 0, g = 0, b = 0, a = 0, n = 0;
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx) {
                    const eng::Rgba& p = src->at(sx, sy);
                    // Colours are weighted by alpha, so transparent pixels do not tint the result.
                    // One opaque red and one fully transparent pixel average to full red with
                    // alpha 127, not to a darker red.
                    r += p.r * p.a, g += p.g * p.a, b += p.b * p.a, a += p.a, ++n;
                }
            eng::Rgba& d = out->at(x, y);
            d.a = static_cast<uint8_t>(a / n);
            // A fully transparent block has no colour weight; skipping it avoids a division by
            // zero.
            if (a > 0) d.r = static_cast<uint8_t>(r / a), d.g = static_cast<uint8_t>(g / a), d.b = static_cast<uint8_t>(b / a);
        }
    }
    return out;
}

}  // namespace

std::shared_ptr<eng::Picture> MediaSelector::roundPortrait(const eng::Picture& src) {
    const int side = std::min(src.width(), src.height());
    if (side <= 0) return nullptr;
    // Centres the crop: a 300x200 picture has side 200 and is read from x 50, y 0.
    const int x0 = (src.width() - side) / 2, y0 = (src.height() - side) / 2;
    auto out = std::make_shared<eng::Picture>(side, side);
    const float c = side / 2.f, r = side / 2.f;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            eng::Rgba p = src.at(x0 + x, y0 + y);
            // Coverage of the pixel by the circle, over a one-pixel edge.
            const float d = std::hypot(x + 0.5f - c, y + 0.5f - c);
            // Full inside, zero outside, and a ramp where the distance is within half a pixel of
            // the radius. With side 4, the corner pixel lies about 2.12 from the centre, so its
            // cover is about 0.38 and alpha 255 becomes 97.
            const float cover = std::clamp(r - d + 0.5f, 0.f, 1.f);
            p.a = static_cast<uint8_t>(std::lround(p.a * cover));
            out->at(x, y) = p;
        }
    return out;
}

void MediaSelector::awake() {
    // A later selector removes its whole game object and leaves instance alone.
    if (instance && instance != this) {
        eng::GameObject::destroy(gameObject());
        return;
    }
    instance = this;
    // Only an object without a parent is marked to survive scene loads; a selector placed under
    // another object shares the fate of that parent.
    if (!gameObject()->parent()) eng::SceneManager::dontDestroyOnLoad(gameObject());
}

void MediaSelector::onDestroy() {
    // The check matters for a duplicate destroyed by awake: its end must not clear the pointer to
    // the selector that stays.
    if (instance == this) instance = nullptr;
}

MediaSelector* MediaSelector::create() {
    if (instance) return instance;
    eng::GameObject* g = eng::GameObject::create("MediaSelector");
    g->size = {0, 0};
    return g->addComponent<MediaSelector>();
}

void MediaSelector::OnClickLoadImage() {
    // The picker answers later, so the callback holds a Ref and drops the answer when the selector
    // is gone by then.
    eng::Ref<MediaSelector> self(this);
    platform::galleryPicker().pickImage("Select Your Photo From Gallery", "image/*", 512,
                                         [self](std::optional<std::string> path) {
                                             if (auto* s = self.get()) s->MediaPickCallback(path);
                                         });
}

void MediaSelector::MediaPickCallback(const std::optional<std::string>& path) {
    // Read once. A pick that cannot be used (cancelled, not a picture) says so
    // once and changes nothing: the picture chosen before stays, and no path
    // is saved.
    const eng::Sprite picture = path && !path->empty() ? loadPortrait(*path) : nullptr;
    if (!picture) {
        // A cancelled pick never reaches LoadPNG, which otherwise sets this text, so an older
        // reason would be logged without this line.
        if (!path || path->empty()) lastFailure = "No File Found";
        reportFailure();
        return;
    }
    eng::Prefs::setString("userCustomAvatar", *path);
    eng::Prefs::setInt("DP", 4);
    // Both profile images share the portrait loaded above, so the file is not read again for them.
    if (auto* m = UserProfileManager::instance) {
        if (auto* img = m->myProfileImage.get()) img->sprite = picture;
        if (auto* img = m->mainCanvas_myProfile_image.get()) img->sprite = picture;
    }
    // The list shows the new picture in position 4, selected.
    if (UserDP::instance && eng::SceneManager::activeSceneName() == "MainMenu") UserDP::instance->SetupAvatars();
}

void MediaSelector::reportFailure() {
    menuhooks::toast("Could Not Load Custom Profile Please Select Other One");
    eng::Log::warning("Could Not Load Image Please Select Other Image " + lastFailure);
}

void MediaSelector::SetUserProfilePic(eng::Image* userImage) {
    const std::string path = eng::Prefs::getString("userCustomAvatar");
    if (path.empty()) return;
    // LoadPicture also writes "DP", so showing the saved picture can switch the player to avatar 0
    // when the file no longer loads.
    eng::Sprite picture = LoadPicture(path);
    if (!userImage) {
        if (auto* m = UserProfileManager::instance) {
            if (auto* img = m->myProfileImage.get()) img->sprite = picture;
            // The first image is already set here; the second is handed to the common assignment
            // at the end.
            userImage = m->mainCanvas_myProfile_image.get();
        }
    }
    if (userImage) userImage->sprite = picture;
}

std::shared_ptr<eng::Picture> MediaSelector::loadPortrait(const std::string& path) {
    std::shared_ptr<eng::Picture> image = LoadPNG(path);
    if (!image || image->empty()) return nullptr;
    // The entry belongs to this picture only if the pointers match. When LoadPNG could not read
    // the file's size or time it keeps no entry, and the portrait is then made without being
    // stored.
    const bool cached = last_ && last_->picture == image;
    if (cached && last_->portrait) return last_->portrait;
    std::shared_ptr<eng::Picture> round = roundPortrait(*image);
    round->name = "custom-avatar";
    if (cached) last_->portrait = round;
    return round;
}

eng::Sprite MediaSelector::LoadPicture(const std::string& imagePath) {
    if (std::shared_ptr<eng::Picture> image = loadPortrait(imagePath)) {
        eng::Prefs::setInt("DP", 4);
        return image;
    }
    reportFailure();
    eng::Prefs::setInt("DP", 0);
    return UserDP::avatarSprite(0);
}

std::shared_ptr<eng::Picture> MediaSelector::LoadPNG(const std::string& filePath) {
    std::error_code ec;
    if (filePath.empty() || !std::filesystem::is_regular_file(filePath, ec)) {
        lastFailure = "No File Found";
        eng::Log::info("No File Found");
        return nullptr;
    }
    Loaded now;
    now.path = filePath;
    // Path, size and modification time together stand for the file's contents, so an unchanged
    // file is recognised without reading it.
    now.size = std::filesystem::file_size(filePath, ec);
    if (!ec) now.modified = std::filesystem::last_write_time(filePath, ec);
    if (!ec && last_ && last_->path == now.path && last_->size == now.size && last_->modified == now.modified) {
        // Failures are remembered too: a file that could not be decoded is not tried again until
        // it changes, and its own reason is put back because another load may have overwritten
        // lastFailure.
        if (!last_->picture) lastFailure = last_->failure;
        return last_->picture;
    }
    ++decodes_;
    std::string why;
    if (auto picture = eng::loadImageFile(filePath, &why))
        now.picture = fitWithin(picture, kMaxPictureEdge);  // the full-size pixels go here
    else
        lastFailure = now.failure = why + ": " + filePath;
    // Without a reliable size and time a later call could not tell whether the file changed, so
    // nothing is kept. Otherwise the new entry replaces the old one, including its portrait.
    if (ec)
        last_.reset();
    else
        last_ = now;
    return now.picture;
}

eng::Sprite MediaSelector::playerPicture() {
    const int dp = eng::Prefs::getInt("DP");
    // Values 0 to 3 pick a built-in avatar and negative ones count as 0; anything above 3 goes on
    // to the gallery picture.
    if (dp <= 3) return UserDP::avatarSprite(dp < 0 ? 0 : dp);
    // The shared selector keeps the decoded picture, so a round does not decode it again.
    MediaSelector* selector = instance ? instance : create();
    // Uses LoadPNG directly, so the result is the whole shrunk picture without the round mask.
    // Unlike LoadPicture, a failure here leaves "DP" as it is and shows no toast.
    if (auto picture = selector->LoadPNG(eng::Prefs::getString("userCustomAvatar")); picture && !picture->empty()) {
        picture->name = "custom-avatar";
        return picture;
    }
    eng::Log::warning("The profile picture cannot be shown (" + selector->lastFailure + "); avatar 0 stands in");
    return UserDP::avatarSprite(0);
}
