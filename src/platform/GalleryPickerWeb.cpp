// The browser's picture chooser: an <input type=file> of the page. The chosen
// file is copied into the data folder (so a picture kept as the avatar is
// still there after a reload) and its path is the answer; the caller checks
// and scales the picture as it does on the desktop. Closing the chooser
// without a file answers nothing.
#include <emscripten.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/Log.h"
#include "engine/Paths.h"
#include "platform/GalleryPicker.h"

namespace platform {
namespace {

// Files larger than this are refused before they are read.
constexpr double kMaxPickedBytes = 16.0 * 1024 * 1024;

EM_JS(void, rummy_choose_file, (const char* accept_c, const char* target_c, double maxBytes), {
    const accept = UTF8ToString(accept_c);
    const target = UTF8ToString(target_c);
    const input = document.createElement("input");
    input.type = "file";
    input.accept = accept;
    input.style.display = "none";
    let answered = false;
    const answer = (ok) => {
        if (answered) return;
        answered = true;
        input.remove();
        Module._rummy_picture_chosen(ok ? 1 : 0);
    };
    input.addEventListener("cancel", () => answer(false));
    input.addEventListener("change", () => {
        const file = input.files && input.files[0];
        if (!file || file.size > maxBytes) {
            if (file) console.warn("picture chooser: the file is larger than " + maxBytes + " bytes");
            answer(false);
            return;
        }
        file.arrayBuffer().then((buf) => {
            try {
                FS.writeFile(target, new Uint8Array(buf));
                answer(true);
            } catch (e) {
                console.warn("picture chooser: " + e);
                answer(false);
            }
        }, () => answer(false));
    });
    document.body.appendChild(input);
    input.click();
});

class WebGalleryPicker;
WebGalleryPicker* g_open = nullptr;

class WebGalleryPicker : public GalleryPicker {
public:
    ~WebGalleryPicker() override {
        if (g_open == this) g_open = nullptr;
    }

    void pickImage(const std::string& title, const std::string& mimeType, int maxSize, Done done) override {
        if (done_) {
            eng::Log::warning("Gallery picker: a picture is already being chosen");
            // Never inside this call: the next answer of the page's events.
            late_ = std::move(done);
            emscripten_async_call([](void*) {
                if (!g_open || !g_open->late_) return;
                auto d = std::move(g_open->late_);
                g_open->late_ = nullptr;
                d(std::nullopt);
            }, nullptr, 0);
            return;
        }
        eng::Log::info("Gallery picker: \"" + title + "\" (" + mimeType + ", up to " + std::to_string(maxSize) + " px)");
        target_ = (eng::Paths::dataDir() / "picked-picture").string();
        done_ = std::move(done);
        g_open = this;
        rummy_choose_file(mimeType.c_str(), target_.c_str(), kMaxPickedBytes);
    }

    bool busy() const override { return static_cast<bool>(done_); }

    void answer(bool ok) {
        auto d = std::move(done_);
        done_ = nullptr;
        if (d) d(ok ? std::optional<std::string>(target_) : std::nullopt);
    }

private:
    Done done_;
    Done late_;
    std::string target_;
};

std::unique_ptr<GalleryPicker>& slotOfPicker() {
    static std::unique_ptr<GalleryPicker> impl;
    return impl;
}

}  // namespace

GalleryPicker& galleryPicker() {
    auto& impl = slotOfPicker();
    if (!impl) impl = std::make_unique<WebGalleryPicker>();
    return *impl;
}

void setGalleryPicker(std::unique_ptr<GalleryPicker> impl) { slotOfPicker() = std::move(impl); }

}  // namespace platform

extern "C" EMSCRIPTEN_KEEPALIVE void rummy_picture_chosen(int ok) {
    if (platform::g_open) platform::g_open->answer(ok != 0);
}
