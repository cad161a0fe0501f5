#include "render/FrontEnd.h"

#include <SDL_syswm.h>
#include <dlfcn.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>

#include "art/AppIcon.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "platform/ShareSheet.h"
#include "render/KeyMap.h"

namespace render {

FrontEnd::~FrontEnd() { close(); }

namespace {

// True when the renderer draws through OpenGL done on the CPU (llvmpipe and
// friends, as on machines without a graphics driver): SDL's own software
// renderer blitting straight into the window costs far less there.
bool openGlOnCpu(SDL_Renderer* r) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(r, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString) return false;
    const auto* name = reinterpret_cast<const char*>(getString(0x1F01 /* GL_RENDERER */));
    if (!name) return false;
    for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast", "SWR"})
        if (std::strstr(name, soft)) return true;
    return false;
}

// True when the machine has a graphics device a driver could draw with.
// Without one, OpenGL can only run on the CPU: the software renderer is
// chosen at once, and the OpenGL libraries (and their threads) are never
// loaded.
bool hasGraphicsDevice() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("renderD", 0) == 0 || name.rfind("card", 0) == 0) return true;
    }
    return false;
}

#if defined(SDL_VIDEO_DRIVER_X11)
// X protocol errors about the game's own window. Xlib's default handler ends
// the process on any error (after printing it), and once the window has been
// destroyed under the game every drawing request on it is one (BadWindow,
// BadDrawable): the handler here takes those as "the window is gone" and lets
// the program end in order. Any other error is logged and play goes on.
std::atomic<unsigned long> g_xWindow{0};    // the window being watched
std::atomic<bool> g_xWindowGone{false};
std::atomic<bool> g_xHandlerSet{false};
using XErrorHandlerFn = int (*)(Display*, XErrorEvent*);
XErrorHandlerFn g_previousXHandler = nullptr;

int onXError(Display*, XErrorEvent* e) {
    constexpr unsigned char kBadWindow = 3, kBadDrawable = 9;
    const unsigned long watched = g_xWindow.load();
    if (watched != 0 && e->resourceid == watched && (e->error_code == kBadWindow || e->error_code == kBadDrawable)) {
        g_xWindowGone = true;
        return 0;
    }
    // Errors on an id of the window already gone (its framebuffer, its
    // picture) follow the first one.
    if (g_xWindowGone) return 0;
    // Only a flag and a log line here: no Xlib call may be made inside.
    eng::Log::warning("X error " + std::to_string(static_cast<int>(e->error_code)) + " (request " +
                      std::to_string(static_cast<int>(e->request_code)) + ") on resource " +
                      std::to_string(e->resourceid) + "; the game plays on");
    return 0;
}

// Installs onXError through the Xlib that SDL loaded (SDL opens it itself,
// so the program does not link it).
void watchXWindow(unsigned long window) {
    g_xWindow = window;
    g_xWindowGone = false;
    if (g_xHandlerSet.exchange(true)) return;
    void* lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!lib) lib = dlopen("libX11.so", RTLD_NOW | RTLD_NOLOAD);
    using SetHandler = XErrorHandlerFn (*)(XErrorHandlerFn);
    auto set = lib ? reinterpret_cast<SetHandler>(dlsym(lib, "XSetErrorHandler")) : nullptr;
    if (!set) {
        eng::Log::warning("The X error handler could not be installed; a window destroyed under the game ends it");
        g_xHandlerSet = false;
        return;
    }
    g_previousXHandler = set(onXError);
}

// Waits for the X server's answers to every request sent so far, so that
// their errors reach onXError now. SDL puts Xlib's default handler back
// before it closes the display, and an error still on its way then (the
// destroy request of a window already gone) would end the process.
void syncX(void* display) {
    if (!display || !g_xHandlerSet) return;
    void* lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!lib) lib = dlopen("libX11.so", RTLD_NOW | RTLD_NOLOAD);
    using Sync = int (*)(Display*, int);
    if (auto sync = lib ? reinterpret_cast<Sync>(dlsym(lib, "XSync")) : nullptr) sync(static_cast<Display*>(display), 0);
}
#endif

}  // namespace

bool FrontEnd::windowGone() const {
#if defined(SDL_VIDEO_DRIVER_X11)
    return xWindow_ != 0 && g_xWindowGone.load();
#else
    return false;
#endif
}

void FrontEnd::setWindowIcon(eng::Picture& icon) {
    // The game's own icon, as the desktop's menu entry shows it: the window
    // manager scales it for the task bar and the window switcher.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(icon.data(), icon.width(), icon.height(), 32, icon.width() * 4,
                                                        SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        eng::Log::warning(std::string("The window keeps the default icon: ") + SDL_GetError());
        return;
    }
    SDL_SetWindowIcon(window_, s);
    SDL_FreeSurface(s);
}

bool FrontEnd::createWindow(int width, int height, bool software) {
    const int x = settings_.x.value_or(SDL_WINDOWPOS_CENTERED), y = settings_.y.value_or(SDL_WINDOWPOS_CENTERED);
    const Uint32 maximized = settings_.maximized ? SDL_WINDOW_MAXIMIZED : 0;
    // Drawn first, so that the window carries it from the moment it shows.
    eng::Picture icon = art::appIcon(64);
    window_ = SDL_CreateWindow("Rummy", x, y, width, height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | maximized);
    if (!window_) {
        eng::Log::error(std::string("The window could not be opened: ") + SDL_GetError());
        return false;
    }
    SDL_SetWindowMinimumSize(window_, 320, 180);
    setWindowIcon(icon);
    if (!software) sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (!sdlRenderer_) sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!sdlRenderer_) {
        eng::Log::error(std::string("No renderer for the window: ") + SDL_GetError());
        return false;
    }
    return true;
}

void FrontEnd::destroyWindow() {
    renderer_.reset();
    if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
    sdlRenderer_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
}

bool FrontEnd::open(int width, int height) {
    noDisplay_ = false;
    settings_ = {};
    settings_.width = width;
    settings_.height = height;
    if (!settingsFile_.empty()) {
        std::string why;
        std::error_code ec;
        if (auto saved = WindowSettings::load(settingsFile_, &why))
            settings_ = *saved;
        else if (std::filesystem::exists(settingsFile_, ec))
            eng::Log::warning("The window's saved size and place are not used: " + why);
    }
    width = settings_.width;
    height = settings_.height;
    if (const char* forced = SDL_getenv("SDL_VIDEODRIVER"); !forced || !*forced) {
        std::string drivers;
        for (auto [var, driver] : {std::pair{"DISPLAY", "x11"}, std::pair{"WAYLAND_DISPLAY", "wayland"}})
            if (const char* v = SDL_getenv(var); v && *v) drivers += std::string(drivers.empty() ? "" : ",") + driver;
        if (drivers.empty()) {
            noDisplay_ = true;
            eng::Log::info("No display was found (neither DISPLAY nor WAYLAND_DISPLAY is set)");
            return false;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    // The close button is the game's to answer (SDL would add a quit of its
    // own), and the program catches its signals itself.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The game decides whether the screen stays awake.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // Software rendering asked for: the window's pixels go to the screen
    // directly, not through an OpenGL texture (which would load the GL driver).
    if (const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER); asked && std::strcmp(asked, "software") == 0)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        eng::Log::error(std::string("The window could not be opened: ") + SDL_GetError());
        return false;
    }
    videoInited_ = true;
    // The renderer is decided before one is made: with no graphics device,
    // the software renderer straight away.
    const char* chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const bool choosing = !chosen || !*chosen;  // no driver asked for by name
    bool software = choosing && !hasGraphicsDevice();
    if (software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!createWindow(width, height, software)) {
        close();
        return false;
    }
    if (choosing && !software && openGlOnCpu(sdlRenderer_)) {
        // A device, but OpenGL on the CPU all the same: start again in
        // software, and let go of the OpenGL libraries.
        destroyWindow();
        SDL_GL_UnloadLibrary();
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (!createWindow(width, height, true)) {
            close();
            return false;
        }
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(sdlRenderer_, &info) == 0) {
        rendererName_ = info.name;
        software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    }
    eng::Log::info(std::string("Window renderer: ") + rendererName_);
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    if (SDL_GetWindowWMInfo(window_, &wm) == SDL_TRUE && wm.subsystem == SDL_SYSWM_X11 && wm.info.x11.display) {
        xDisplay_ = wm.info.x11.display;
        xFd_ = ConnectionNumber(wm.info.x11.display);
        xWindow_ = wm.info.x11.window;
        watchXWindow(xWindow_);
        // The window system's own events, for the window's destruction.
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    }
#endif
    if (settings_.fullscreen && SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        eng::Log::warning(std::string("Full screen could not be switched on: ") + SDL_GetError());
        settings_.fullscreen = false;
    }
    renderer_ = std::make_unique<Renderer>(sdlRenderer_);
    SDL_StopTextInput();
    needsRedraw_ = true;
    // Sharing copies to the window system's clipboard while the window is open.
    platform::DesktopShareSheet::clipboardWriter = [](const std::string& text) {
        if (SDL_SetClipboardText(text.c_str()) == 0) return true;
        eng::Log::warning(std::string("The clipboard could not be set: ") + SDL_GetError());
        return false;
    };
    return true;
}

void FrontEnd::close() {
    if (window_ && !windowGone() && !settingsFile_.empty()) {
        noteWindowedPlace();
        settings_.save(settingsFile_);
    }
    platform::DesktopShareSheet::clipboardWriter = nullptr;
    [[maybe_unused]] void* display = xDisplay_;
    xDisplay_ = nullptr;
    xFd_ = -1;
    destroyWindow();
#if defined(SDL_VIDEO_DRIVER_X11)
    if (xWindow_ != 0) syncX(display);
    // Past the window's end its id means nothing to this program.
    if (xWindow_ != 0 && g_xWindow == xWindow_) g_xWindow = 0;
#endif
    xWindow_ = 0;
    if (videoInited_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    videoInited_ = false;
}

bool FrontEnd::fullscreen() const {
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void FrontEnd::setFullscreen(bool on) {
    if (!window_ || on == fullscreen()) return;
    noteWindowedPlace();  // the size to come back to
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        eng::Log::warning(std::string("Full screen could not be switched ") + (on ? "on: " : "off: ") + SDL_GetError());
        return;
    }
    // Back in a window at the size it had (not every window system restores it).
    if (!on && !settings_.maximized) SDL_SetWindowSize(window_, settings_.width, settings_.height);
    settings_.fullscreen = on;
    needsRedraw_ = true;
    if (!settingsFile_.empty()) settings_.save(settingsFile_);
}

void FrontEnd::noteWindowedPlace() {
    if (!window_) return;
    const Uint32 flags = SDL_GetWindowFlags(window_);
    settings_.maximized = (flags & SDL_WINDOW_MAXIMIZED) != 0;
    if ((flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) != 0) return;
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    SDL_GetWindowSize(window_, &w, &h);
    if (w >= WindowSettings::kMinWidth && h >= WindowSettings::kMinHeight) {
        settings_.width = std::min(w, WindowSettings::kMaxSide);
        settings_.height = std::min(h, WindowSettings::kMaxSide);
    }
    // The window is placed by its frame's corner: the frame's size is taken
    // off, or the window would creep down by its title bar at every start.
    int top = 0, left = 0;
    if (SDL_GetWindowBordersSize(window_, &top, &left, nullptr, nullptr) == 0) {
        x -= left;
        y -= top;
    }
    settings_.x = x;
    settings_.y = y;
}

Viewport FrontEnd::viewport() const {
    int w = 1280, h = 720;
    if (sdlRenderer_) SDL_GetRendererOutputSize(sdlRenderer_, &w, &h);
    return fitDesign(w, h);
}

eng::Vec2 FrontEnd::toDesign(int x, int y) const {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    return windowToDesign(viewport(), {static_cast<float>(x), static_cast<float>(y)}, ww, wh);
}

void FrontEnd::handle(const SDL_Event& e) {
    using eng::Input;
    switch (e.type) {
        case SDL_QUIT:
            eng::Engine::quit();
            break;
        case SDL_WINDOWEVENT:
            // The close button: the game may ask first (a round at stake).
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) eng::Engine::requestClose();
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_MOVED ||
                e.window.event == SDL_WINDOWEVENT_MAXIMIZED || e.window.event == SDL_WINDOWEVENT_RESTORED)
                noteWindowedPlace();
            // Shown again, uncovered or resized: the picture must be drawn anew.
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
                e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESTORED)
                needsRedraw_ = true;
            break;
#if defined(SDL_VIDEO_DRIVER_X11)
        case SDL_SYSWMEVENT:
            // The window destroyed under the game: the window system says so
            // before any drawing request on it fails.
            if (const SDL_SysWMmsg* m = e.syswm.msg; m && m->subsystem == SDL_SYSWM_X11 &&
                                                     m->msg.x11.event.type == DestroyNotify && xWindow_ != 0 &&
                                                     m->msg.x11.event.xdestroywindow.window == xWindow_)
                g_xWindowGone = true;
            break;
#endif
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            needsRedraw_ = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT)
                Input::pushPointer(e.type == SDL_MOUSEBUTTONDOWN ? eng::PointerAction::Down : eng::PointerAction::Up,
                                   toDesign(e.button.x, e.button.y));
            break;
        case SDL_MOUSEMOTION:
            Input::pushPointer(eng::PointerAction::Move, toDesign(e.motion.x, e.motion.y));
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            bool down = e.type == SDL_KEYDOWN;
            SDL_Keycode k = e.key.keysym.sym;
            // F11 and Alt+Enter are the window's: full screen on or off.
            const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
            if (k == SDLK_F11 || (alt && (k == SDLK_RETURN || k == SDLK_KP_ENTER))) {
                if (down && !e.key.repeat) toggleFullscreen();
                break;
            }
            if (k == SDLK_ESCAPE || k == SDLK_AC_BACK) {
                if (!e.key.repeat) Input::pushBackKey(down);
            } else if (k == SDLK_RETURN || k == SDLK_KP_ENTER) {
                if (!e.key.repeat) Input::pushKey(Input::KeyEnter, down);
            } else if (k == SDLK_BACKSPACE) {
                Input::pushKey(Input::KeyBackspace, down);  // repeats delete on
            } else if (const int key = keys_.key(k, e.key.keysym.mod, down); key != 0) {
                if (!e.key.repeat || gameKeyRepeats(key)) Input::pushKey(key, down);
            }
            break;
        }
        case SDL_TEXTINPUT:
            Input::pushText(e.text.text);
            break;
        default:
            break;
    }
}

void FrontEnd::pumpEvents() {
    // One look at the window system, then what it brought: SDL_PollEvent
    // would look again for every event.
    SDL_PumpEvents();
    takeQueued();
}

void FrontEnd::takeQueued() {
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) handle(e);
}

void FrontEnd::waitAndPump(double seconds) {
    // Most frames of a game left alone bring no input: sleeping on the X
    // connection tells that for free, and such a frame skips the pump (a
    // read of the connection that finds nothing, under Xlib's locks). The
    // pump still runs after a frame that was presented (its reply may have
    // brought events along), when a signal came, while a text field takes
    // typing (an input method answers over D-Bus, not X), and at least once
    // a second.
    constexpr int kMostSkipped = 15;
    bool quiet = false;
#if defined(SDL_VIDEO_DRIVER_X11)
    // The X connection is the only one watched (xFd_ is set for X alone).
    if (xFd_ >= 0 && seconds > 0) {
        pollfd fd{xFd_, POLLIN, 0};
        const double whole = std::floor(seconds);
        timespec ts{static_cast<time_t>(whole), static_cast<long>((seconds - whole) * 1e9)};
        const auto start = std::chrono::steady_clock::now();
        const int ready = ppoll(&fd, 1, &ts, nullptr);
        if (ready > 0) {
            // Something came: it waits for the frame, as without the poll.
            const auto left = std::chrono::duration<double>(seconds) - (std::chrono::steady_clock::now() - start);
            if (left.count() > 0) std::this_thread::sleep_for(left);
        }
        quiet = ready == 0;
    } else
#endif
    if (seconds > 0) {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    }
#if defined(SDL_VIDEO_DRIVER_X11)
    if (quiet && QLength(static_cast<Display*>(xDisplay_)) == 0 && framesDrawn_ == framesDrawnAtPump_ &&
        pumpsSkipped_ < kMostSkipped && !SDL_IsTextInputActive()) {
        ++pumpsSkipped_;
        takeQueued();  // what other threads queued (SDL_PushEvent) all the same
        return;
    }
#endif
    (void)quiet;
    pumpsSkipped_ = 0;
    framesDrawnAtPump_ = framesDrawn_;
    pumpEvents();
}

void FrontEnd::render() {
    if (!renderer_) return;
    // An unchanged picture is neither drawn nor presented again; the window
    // system asks for a new one when it lost the old (exposed, resized).
    const bool force = needsRedraw_;
    SDL_Rect changed{};
    if (renderer_->drawFrame(viewport(), force, software_ ? &changed : nullptr)) {
        if (software_) {
            // The software renderer draws into the window surface: hand only
            // the changed part to the window system, never a pixel outside
            // the surface (X refuses the whole update and ends the program).
            SDL_RenderFlush(sdlRenderer_);
            int w = 0, h = 0;
            SDL_GetRendererOutputSize(sdlRenderer_, &w, &h);
            if (render::clipToOutput(changed, w, h)) SDL_UpdateWindowSurfaceRects(window_, &changed, 1);
        } else {
            SDL_RenderPresent(sdlRenderer_);
        }
        needsRedraw_ = false;
        ++framesDrawn_;
    }
}

void FrontEnd::afterFrame() {
    bool wantText = eng::Input::focusedInput() != nullptr;
    if (wantText != static_cast<bool>(SDL_IsTextInputActive())) {
        if (wantText)
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
    }
    int awake = eng::Engine::keepScreenAwake() ? 1 : 0;
    if (awake != screenSaverState_) {
        screenSaverState_ = awake;
        if (awake)
            SDL_DisableScreenSaver();
        else
            SDL_EnableScreenSaver();
    }
}

}  // namespace render
