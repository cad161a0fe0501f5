#pragma once
// The window's place on the desktop, kept across runs in a small file of the
// desktop's settings folder (eng::Paths::configDir() / "window.json"):
//   {"x":120,"y":80,"width":1280,"height":720,"maximized":false,"fullscreen":true}
// x and y may be absent (the window system then places the window). A file
// that is missing, unreadable or not of this form is left alone and the
// window opens at its default place (one log line says why); a size outside
// the bounds below is brought within them.
#include <filesystem>
#include <optional>
#include <string>

namespace render {

struct WindowSettings {
    static constexpr int kMinWidth = 320, kMinHeight = 180;
    static constexpr int kMaxSide = 16384;

    std::optional<int> x, y;        // top-left corner of the windowed window
    int width = 1280, height = 720;  // size of the windowed window (not the full screen)
    bool maximized = false;
    bool fullscreen = false;

    bool operator==(const WindowSettings&) const = default;

    static std::filesystem::path defaultFile();  // configDir() / "window.json"

    // The settings in file; nothing (why says why) when there are none to use.
    static std::optional<WindowSettings> load(const std::filesystem::path& file, std::string* why = nullptr);
    // Writes them (atomically); false with a log line when it cannot.
    bool save(const std::filesystem::path& file) const;
};

}  // namespace render
