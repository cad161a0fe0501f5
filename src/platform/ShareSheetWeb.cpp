// The browser's share sheet: the text goes to the page's clipboard
// (navigator.clipboard), which answers later; the toast says what the
// browser answered. A browser without it, or one that refuses (the page
// not focused, the permission denied), leaves the text in the log, as a
// desktop without a clipboard does. The window's clipboardWriter (SDL's,
// which in the browser only keeps a copy of its own) is not used here.
#include <emscripten.h>

#include "engine/Log.h"
#include "platform/Overlay.h"
#include "platform/ShareSheet.h"
#include "platform/Toast.h"

namespace platform {

namespace {
std::unique_ptr<ShareSheet>& slotOfShare() {
    static std::unique_ptr<ShareSheet> impl;
    return impl;
}

// 1 when the copy was started (its answer comes to rummy_share_copied),
// 0 when this browser has no clipboard for the page.
EM_JS(int, rummy_copy_to_clipboard, (const char* text_c), {
    const text = UTF8ToString(text_c);
    if (!navigator.clipboard || !navigator.clipboard.writeText) return 0;
    try {
        navigator.clipboard.writeText(text).then(
            function () { Module._rummy_share_copied(1); },
            function (e) {
                console.warn("rummy: the clipboard refused the share text: " + e);
                Module._rummy_share_copied(0);
            });
        return 1;
    } catch (e) {
        console.warn("rummy: the clipboard refused the share text: " + e);
        return 0;
    }
});

void toastFor(bool copied) {
    // In the player's language when the game gives the platform its texts.
    showToast(copied ? translate("share_copied", "Share text copied to the clipboard").first
                     : translate("share_logged", "Share text written to the log").first);
}
}  // namespace

void DesktopShareSheet::share(const std::string& text, const std::string& subject) {
    shared_.push_back(text);
    eng::Log::info("Share" + (subject.empty() ? std::string() : " (" + subject + ")") + ": " + text);
    if (rummy_copy_to_clipboard(text.c_str()) == 0) toastFor(false);
}

ShareSheet& shareSheet() {
    auto& impl = slotOfShare();
    if (!impl) impl = std::make_unique<DesktopShareSheet>();
    return *impl;
}

void setShareSheet(std::unique_ptr<ShareSheet> impl) { slotOfShare() = std::move(impl); }

void resetShareForTests() {
    slotOfShare().reset();
    DesktopShareSheet::clipboardWriter = nullptr;
}

}  // namespace platform

// The browser's answer to a copy: between two frames, as the page's other
// events.
extern "C" EMSCRIPTEN_KEEPALIVE void rummy_share_copied(int ok) { platform::toastFor(ok != 0); }
