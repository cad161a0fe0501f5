#pragma once
// The desktop window: a resizable SDL2 window titled "Rummy" showing the
// design space scaled to fit and letterboxed, with mouse, keys and text input
// fed to eng::Input. F11 and Alt+Enter switch full screen on and off; with a
// settings file named, the window opens at the size, place and full-screen
// state it had when it was last closed.
#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <memory>

#include "render/KeyMap.h"
#include "render/Renderer.h"
#include "render/Viewport.h"
#include "render/WindowSettings.h"

namespace render {

class FrontEnd {
public:
    FrontEnd() = default;
    ~FrontEnd();
    FrontEnd(const FrontEnd&) = delete;
    FrontEnd& operator=(const FrontEnd&) = delete;

    // Starts SDL video and opens the window; false (with a log line) when no
    // display can be used. Unless SDL_VIDEODRIVER names a driver, only a real
    // display is taken (X11 through DISPLAY, Wayland through WAYLAND_DISPLAY):
    // without one, SDL would fall back to an invisible offscreen window.
    // The size is the one of a first start: settings remembered (see
    // rememberIn) win over it.
    bool open(int width = 1280, int height = 720);
    // Keeps the window's size, place and full-screen state in file: read by
    // open(), written by close() (and when full screen is switched). Empty
    // (the default): nothing is read or written.
    void rememberIn(std::filesystem::path file) { settingsFile_ = std::move(file); }
    // open() failed because there is no display at all (not a broken one).
    bool noDisplay() const { return noDisplay_; }
    void close();

    // Handles every queued window event, without waiting for one.
    void pumpEvents();
    // Sleeps for the given seconds (until the next frame is due), then
    // handles what the window system brought meanwhile. Input that comes
    // during the sleep waits for its end: the frame takes it in anyway.
    void waitAndPump(double seconds);
    // Draws the scene and presents it (the engine's render hook).
    void render();
    // After each frame: text input on while a text field has the focus, the
    // screen saver off while the game keeps the screen awake.
    void afterFrame();

    // The window was destroyed under the game (by the window system or
    // another program, as `xdotool windowclose` does): nothing more can be
    // shown, and the program is to end as it does on a signal.
    bool windowGone() const;

    // Full screen (the desktop's size, no frame) or back in a window.
    void setFullscreen(bool on);
    void toggleFullscreen() { setFullscreen(!fullscreen()); }
    bool fullscreen() const;
    // What would be remembered now.
    WindowSettings settings() const { return settings_; }
    Viewport viewport() const;
    SDL_Window* window() const { return window_; }
    const char* rendererName() const { return rendererName_; }
    long framesDrawn() const { return framesDrawn_; }

private:
    void setWindowIcon(eng::Picture& icon);

    KeyPairing keys_;
    bool createWindow(int width, int height, bool software);
    void destroyWindow();
    void handle(const SDL_Event& e);
    // Handles the events already in SDL's queue, without asking the window system.
    void takeQueued();
    eng::Vec2 toDesign(int x, int y) const;
    // Takes in the window's size and place when it is a plain window.
    void noteWindowedPlace();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdlRenderer_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    const char* rendererName_ = "";
    bool videoInited_ = false;
    int screenSaverState_ = -1;  // -1 unknown, 0 allowed, 1 kept off
    bool needsRedraw_ = true;
    bool software_ = false;
    bool noDisplay_ = false;
    long framesDrawn_ = 0;
    std::filesystem::path settingsFile_;
    WindowSettings settings_;
    // The X connection, slept on between frames (null on other systems).
    void* xDisplay_ = nullptr;
    int xFd_ = -1;
    unsigned long xWindow_ = 0;  // the X window's id, 0 when not on X
    long framesDrawnAtPump_ = -1;
    int pumpsSkipped_ = 0;
};

}  // namespace render
