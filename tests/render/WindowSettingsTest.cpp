// The window's remembered size, place and full-screen state: the settings
// file's round trip and its bad forms, and the window on SDL's dummy video
// driver switching full screen (through its interface, F11 and Alt+Enter)
// and opening again as it was closed.
#include "render/WindowSettings.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "render/FrontEnd.h"

namespace fs = std::filesystem;
using render::FrontEnd;
using render::WindowSettings;

namespace {

class WindowSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        dir = fs::path(::testing::TempDir()) / ("window-settings-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = dir / "window.json";
    }
    void TearDown() override { fs::remove_all(dir); }

    void write(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
    std::string read() const {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void key(SDL_Keycode k, Uint16 mod = KMOD_NONE) {
        for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event e{};
            e.type = type;
            e.key.keysym.sym = k;
            e.key.keysym.mod = mod;
            SDL_PushEvent(&e);
        }
    }

    fs::path dir, file;
};

TEST_F(WindowSettingsTest, SavedSettingsReadBackAsTheyWere) {
    WindowSettings placed;
    placed.x = -40;  // left of the first screen: a second screen's
    placed.y = 60;
    placed.width = 1600;
    placed.height = 900;
    placed.fullscreen = true;
    ASSERT_TRUE(placed.save(file));
    EXPECT_EQ(WindowSettings::load(file), placed);

    WindowSettings unplaced;  // the window system chose the place
    unplaced.width = 800;
    unplaced.height = 450;
    unplaced.maximized = true;
    ASSERT_TRUE(unplaced.save(file));
    EXPECT_EQ(WindowSettings::load(file), unplaced);
}

TEST_F(WindowSettingsTest, SizesOutsideTheBoundsAreBroughtWithinThem) {
    write(R"({"width":10,"height":99999,"x":5})");
    const auto s = WindowSettings::load(file);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->width, WindowSettings::kMinWidth);
    EXPECT_EQ(s->height, WindowSettings::kMaxSide);
    EXPECT_FALSE(s->x) << "a place needs both coordinates";
    EXPECT_FALSE(s->fullscreen);
}

TEST_F(WindowSettingsTest, ABadFileIsNotUsedAndLeftAsItWas) {
    const std::string cases[] = {
        "",
        "not json",
        "[1280, 720]",
        R"({"width":1280})",
        R"({"width":"wide","height":720})",
        R"({"width":1280.5,"height":720})",
        R"({"width":1e300,"height":720})",
        R"({"width":1280,"height":720,"x":{"deep":{"deeper":1}}})",
        "{\"width\":1280,\"height\":720,\"pad\":\"" + std::string(8000, 'x') + "\"}",
    };
    for (const std::string& text : cases) {
        write(text);
        std::string why;
        EXPECT_FALSE(WindowSettings::load(file, &why)) << text.substr(0, 60);
        EXPECT_FALSE(why.empty()) << text.substr(0, 60);
        EXPECT_EQ(read(), text);
    }
    fs::remove(file);
    fs::create_directory(file);  // a folder where the file should be
    EXPECT_FALSE(WindowSettings::load(file));
    EXPECT_FALSE(WindowSettings{}.save(file));
    EXPECT_TRUE(fs::is_directory(file));
}

TEST_F(WindowSettingsTest, FullScreenSwitchesAndTheWindowOpensAgainAsItWasClosed) {
    eng::Engine::reset();
    {
        FrontEnd window;
        window.rememberIn(file);
        ASSERT_TRUE(window.open(1024, 600));  // the first start's size: no file yet
        int w = 0, h = 0;
        SDL_GetWindowSize(window.window(), &w, &h);
        EXPECT_EQ(w, 1024);
        EXPECT_EQ(h, 600);
        SDL_SetWindowSize(window.window(), 900, 500);
        window.pumpEvents();
        EXPECT_FALSE(window.fullscreen());
        window.toggleFullscreen();
        EXPECT_TRUE(window.fullscreen());
        window.close();
    }
    const auto saved = WindowSettings::load(file);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->fullscreen);
    EXPECT_EQ(saved->width, 900) << "the size to come back to, not the screen's";
    EXPECT_EQ(saved->height, 500);

    FrontEnd window;
    window.rememberIn(file);
    ASSERT_TRUE(window.open());
    EXPECT_TRUE(window.fullscreen());
    // F11, then Alt+Enter, each switch it; Alt+Enter is no Enter for the game.
    key(SDLK_F11);
    window.pumpEvents();
    EXPECT_FALSE(window.fullscreen());
    int w = 0, h = 0;
    SDL_GetWindowSize(window.window(), &w, &h);
    EXPECT_EQ(w, 900);
    EXPECT_EQ(h, 500);
    key(SDLK_RETURN, KMOD_LALT);
    window.pumpEvents();
    eng::Engine::frame(eng::Engine::kDefaultStep);
    EXPECT_TRUE(window.fullscreen());
    EXPECT_FALSE(eng::Input::GetKeyDown(eng::Input::KeyEnter));
    window.close();
    EXPECT_TRUE(WindowSettings::load(file)->fullscreen);
    eng::Engine::reset();
}

// Without a file named the window remembers nothing (tests, the notice of a
// second copy of the game).
TEST_F(WindowSettingsTest, NothingIsWrittenWithoutAFile) {
    eng::Engine::reset();
    FrontEnd window;
    ASSERT_TRUE(window.open());
    window.setFullscreen(true);
    window.close();
    EXPECT_TRUE(fs::is_empty(dir));
    eng::Engine::reset();
}

}  // namespace
