#pragma once
// The custom profile picture: picked from the gallery through the platform's
// picker and remembered by its path only ("userCustomAvatar"). The file is
// decoded once and kept shrunk; it is looked at again each time the picture
// is shown and decoded anew only when it has changed. It is shown cropped to
// its centred square and masked round, for the round frames. A saved picture
// that cannot be loaded (gone, not a picture, beyond the picture limits)
// falls back to avatar 0 ("DP" = 0) with a toast; a pick that cannot be
// loaded shows the toast once and keeps the picture chosen before.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/Object.h"
#include "engine/Picture.h"
#include "engine/Ui.h"

class MediaSelector : public eng::ComponentOf<MediaSelector> {
public:
    static inline MediaSelector* instance = nullptr;

    void awake() override;  // first one wins and survives scene loads
    void onDestroy() override;

    // Asks the gallery picker for one image; the answer arrives later in MediaPickCallback.
    void OnClickLoadImage();
    // The picker's answer: a path, or nothing when the pick was cancelled.
    void MediaPickCallback(const std::optional<std::string>& path);
    // The centred square of a picture, masked to a circle (transparent
    // outside, an anti-aliased edge). Null for an empty picture.
    static std::shared_ptr<eng::Picture> roundPortrait(const eng::Picture& src);
    // Applies the saved custom picture to userImage, or, when it is null, to
    // both profile images. Does nothing while no custom picture is saved.
    void SetUserProfilePic(eng::Image* userImage);
    // The picture at imagePath (then "DP" = 4), or avatar 0 after a failure (then "DP" = 0).
    eng::Sprite LoadPicture(const std::string& imagePath);
    // The decoded picture file shrunk to kMaxPictureEdge, or nothing ("No
    // File Found" for a missing file). The same unchanged file is not decoded twice.
    std::shared_ptr<eng::Picture> LoadPNG(const std::string& filePath);
    // The player's own picture as every seat of the player shows it: the
    // saved gallery picture while "DP" names it (4), else built-in avatar
    // "DP"; avatar 0 when the gallery picture cannot be read (logged).
    static eng::Sprite playerPicture();

    // Makes the shared selector (a kept object) when there is none yet.
    static MediaSelector* create();

    std::string lastFailure;  // text of the last load failure

    // Pictures are kept at most this large on their longer side.
    static constexpr int kMaxPictureEdge = 512;
    // Files decoded so far (for tests: a file shown again is not decoded again).
    int decodes() const { return decodes_; }

private:
    void reportFailure();  // the toast and the log line
    // The picture at path as shown (round); the same one while the file is unchanged.
    std::shared_ptr<eng::Picture> loadPortrait(const std::string& path);

    // The last file loaded: what identifies its contents, and the outcome.
    struct Loaded {
        std::string path;
        uintmax_t size = 0;
        std::filesystem::file_time_type modified;
        std::shared_ptr<eng::Picture> picture;  // null when it could not be loaded
        std::shared_ptr<eng::Picture> portrait;  // picture, round; made when first shown
        std::string failure;
    };
    std::optional<Loaded> last_;
    int decodes_ = 0;
};
