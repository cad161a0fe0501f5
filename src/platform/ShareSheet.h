#pragma once
// The share sheet. On this desktop the text goes to the clipboard when the
// front end offers one (clipboardWriter), is written to the log and kept in
// shared(), and a toast tells the player. In the browser
// (ShareSheetWeb.cpp) the text goes to the page's clipboard
// (navigator.clipboard) and the toast follows the browser's answer.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class ShareSheet {
public:
    virtual ~ShareSheet() = default;
    virtual void share(const std::string& text, const std::string& subject = {}) = 0;
};

class DesktopShareSheet : public ShareSheet {
public:
    // Set by the front end (e.g. to the window system's clipboard); returns
    // true when the text was copied.
    static inline std::function<bool(const std::string&)> clipboardWriter;

    void share(const std::string& text, const std::string& subject = {}) override;
    const std::vector<std::string>& shared() const { return shared_; }

private:
    std::vector<std::string> shared_;
};

ShareSheet& shareSheet();
void setShareSheet(std::unique_ptr<ShareSheet> impl);

}  // namespace platform
