// Rendering one 1280x720 frame with SDL's software renderer: a background,
// 60 card pictures (some turned and rotated) and 30 text labels in the three
// scripts. The second benchmark measures text rendering without the cache,
// the third an idle menu frame that draws nothing.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <unistd.h>

#include <filesystem>

#include "art/CardArt.h"
#include "core/UserPrefs.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/PrefStore.h"
#include "engine/Scene.h"
#include "engine/Ui.h"
#include "render/Offscreen.h"
#include "render/Renderer.h"
#include "scenes/Scenes.h"

using namespace eng;

namespace {

void buildScene() {
    Engine::reset();
    auto felt = std::make_shared<Picture>(640, 360, Rgba{20, 100, 60, 255});
    GameObject* bg = GameObject::create("Background");
    bg->size = {1280, 720};
    bg->addComponent<Image>()->sprite = felt;

    auto faces = art::cardFaces(0);
    for (int i = 0; i < 60; ++i) {
        GameObject* c = GameObject::create("Card" + std::to_string(i));
        c->size = {90, 126};
        c->localPosition = {static_cast<float>((i % 15) * 80 - 560), static_cast<float>((i / 15) * 140 - 200), 0};
        if (i % 4 == 1) c->localRotation = Quat::euler({0, 0, 12});
        if (i % 4 == 2) c->localRotation = Quat::euler({0, 50, 0});
        c->addComponent<Image>()->sprite = faces[static_cast<size_t>(i % faces.size())];
    }
    const char* texts[3] = {"Coins: 10000", "रम्मी खेलें", "રમી રમો"};
    const FontFace fonts[3] = {FontFace::Latin, FontFace::Devanagari, FontFace::Gujarati};
    for (int i = 0; i < 30; ++i) {
        GameObject* t = GameObject::create("Label" + std::to_string(i));
        t->size = {240, 40};
        t->localPosition = {static_cast<float>((i % 5) * 250 - 500), static_cast<float>((i / 5) * 60 - 170), 0};
        auto* tx = t->addComponent<Text>();
        tx->text = std::string(texts[i % 3]) + " " + std::to_string(i);
        tx->font = fonts[i % 3];
        tx->fontSize = 26;
        tx->color = Color::white();
    }
}

void BM_RenderFrameSoftware(benchmark::State& state) {
    buildScene();
    {
        render::Offscreen off(1280, 720);
        off.draw();  // pictures uploaded, labels rendered once
        for (auto _ : state) off.draw();
        state.counters["textures"] = static_cast<double>(off.textureCount());
    }
    Engine::reset();
}
BENCHMARK(BM_RenderFrameSoftware)->Unit(benchmark::kMillisecond);

// The same frame with every label shaped and rasterised again.
void BM_RenderFrameTextUncached(benchmark::State& state) {
    buildScene();
    {
        render::Offscreen off(1280, 720);
        off.draw();
        for (auto _ : state) {
            off.clearTextCache();
            off.draw();
        }
    }
    Engine::reset();
}
BENCHMARK(BM_RenderFrameTextUncached)->Unit(benchmark::kMillisecond);

}  // namespace

// An idle menu in the window: one engine frame and one renderer pass that
// finds the picture unchanged (nothing is drawn or presented).
namespace {

struct MenuScene {
    std::filesystem::path dir;
    MenuScene() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "bench-menu-XXXXXX").string();
        if (mkdtemp(tmpl.data())) dir = tmpl;
        Paths::setDataDir(dir);
        Prefs::open(dir / "prefs.sqlite");
        UserPrefs::Language("English");  // no language chooser
        Log::setEnabled(false);
        registerScenes();
        Engine::reset();
        SceneManager::loadSceneNow("MainMenu");
        Engine::runFrames(30);
    }
    ~MenuScene() {
        Engine::reset();
        Prefs::close();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

void BM_IdleMenuFrame(benchmark::State& state) {
    MenuScene scene;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* sw = SDL_CreateSoftwareRenderer(surface);
    {
        render::Renderer r(sw);
        const render::Viewport vp = render::fitDesign(1280, 720);
        r.drawFrame(vp);
        long drawn = 0;
        for (auto _ : state) {
            Engine::frame(Engine::kDefaultStep);
            drawn += r.drawFrame(vp, false) ? 1 : 0;
        }
        state.counters["drawn"] = static_cast<double>(drawn);
        state.counters["quads"] = static_cast<double>(r.drawCount());
    }
    SDL_DestroyRenderer(sw);
    SDL_FreeSurface(surface);
}
BENCHMARK(BM_IdleMenuFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
