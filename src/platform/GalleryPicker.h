#pragma once
// The gallery picker: asks the player for one picture and answers later, on
// the main thread, with its file path or with nothing (cancelled).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class GalleryPicker {
public:
    using Done = std::function<void(std::optional<std::string> path)>;
    virtual ~GalleryPicker() = default;
    // title: the chooser's title; mimeType: e.g. "image/*"; maxSize: the
    // largest edge wanted (a hint; the caller scales the picture itself).
    // The answer never arrives inside this call. A request made while
    // another one is open is answered with nothing.
    virtual void pickImage(const std::string& title, const std::string& mimeType, int maxSize, Done done) = 0;
    virtual bool busy() const = 0;
};

// The desktop picker. With a display and zenity or kdialog on the PATH it
// runs the file chooser (started directly, never through a shell) and reads
// the chosen path from its output without blocking the frame loop. Without
// one it shows an in-game panel on the overlay layer where a path can be
// typed ("OK" answers the path, "Cancel" or an empty text answers nothing).
// The "picker" setting forces one way: "chooser" or "ingame".
class DesktopGalleryPicker : public GalleryPicker {
public:
    DesktopGalleryPicker();
    ~DesktopGalleryPicker() override;
    DesktopGalleryPicker(const DesktopGalleryPicker&) = delete;
    DesktopGalleryPicker& operator=(const DesktopGalleryPicker&) = delete;

    void pickImage(const std::string& title, const std::string& mimeType, int maxSize, Done done) override;
    bool busy() const override;

    // The chooser command line for a title: zenity or kdialog when found on
    // the PATH and a display is set; empty otherwise.
    static std::vector<std::string> chooserCommand(const std::string& title);
    // Tests: the command to run instead of the detected chooser (its first
    // line of output is the answer); an empty list restores detection.
    void setChooserCommandForTests(std::vector<std::string> argv);
    // True while the in-game path panel is shown.
    bool entryPanelShown() const;
    // Answers the open in-game panel as its buttons would (tests).
    bool submitEntry(const std::string& path);
    bool cancelEntry();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

GalleryPicker& galleryPicker();
void setGalleryPicker(std::unique_ptr<GalleryPicker> impl);

}  // namespace platform
