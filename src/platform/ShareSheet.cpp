/*
 * Keeps one share sheet for the whole program, built on first use unless another was installed,
 * and implements the desktop one.
 */
#include "platform/ShareSheet.h"

#include "engine/Log.h"
#include "platform/Overlay.h"
#include "platform/Toast.h"

namespace platform {

namespace {
std::unique_ptr<ShareSheet>& slotOfShare() {
    static std::unique_ptr<ShareSheet> impl;
    return impl;
}
}  // namespace

void DesktopShareSheet::share(const std::string& text, const std::string& subject) {
    shared_.push_back(text);
    eng::Log::info("Share" + (subject.empty() ? std::string() : " (" + subject + ")") + ": " + text);
    // Calling an empty std::function throws, so the && skips the call when no writer is set, and
    // the toast then reports the log instead.
    const bool copied = clipboardWriter && clipboardWriter(text);
    // In the player's language when the game gives the platform its texts.
    showToast(copied ? translate("share_copied", "Share text copied to the clipboard").first
                     : translate("share_logged", "Share text written to the log").first);
}

ShareSheet& shareSheet() {
    auto& impl = slotOfShare();
    if (!impl) impl = std::make_unique<DesktopShareSheet>();
    return *impl;
}

// Destroys the previous sheet, so a reference from shareSheet() must not be kept across this call.
void setShareSheet(std::unique_ptr<ShareSheet> impl) { slotOfShare() = std::move(impl); }

void resetShareForTests() {
    slotOfShare().reset();
    DesktopShareSheet::clipboardWriter = nullptr;
}

}  // namespace platform
