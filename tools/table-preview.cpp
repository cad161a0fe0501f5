// Plays scripted steps at the Game table without a window and saves
// screenshots, so the table can be looked at in the states a player sees.
//   table-preview [--seats N] [--seed S] STEP...
// Steps:
//   wait:SECONDS        run the table for that much game time
//   stock | waste       press the stock or the waste button
//   select:I            click the I-th card of the human's hand (deal order)
//   group | discard | declare | info   press that button
//   drag:I:X:Y          drag the I-th hand card to design position (X, Y)
//   shot:FILE           save the current frame as a PNG picture
// The preferences live in a fresh temporary folder.
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/PrefStore.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Ui.h"
#include "engine/Version.h"
#include "human/User.h"
#include "platform/Settings.h"
#include "rules/TableConfig.h"
#include "scenes/GameScene.h"
#include "table/BoardManager.h"
#include "table/Card.h"
#include "table/Dealer.h"

// From the front end (render/Renderer.h needs the SDL headers, which tools do not see).
namespace render {
bool saveScreenshot(const std::string& path, int w, int h);
}

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: table-preview [--seats N] [--seed S] STEP...\n"
                 "steps: wait:SECONDS stock waste select:I group discard declare info drag:I:X:Y shot:FILE\n");
    return 2;
}

bool press(const eng::Ref<eng::GameObject>& g, const char* what) {
    eng::GameObject* o = g.get();
    auto* b = o ? o->getComponent<eng::Button>() : nullptr;
    if (!b || !o->activeInHierarchy() || !b->press()) {
        std::fprintf(stderr, "table-preview: the %s button is not available now\n", what);
        return false;
    }
    return true;
}

Card* handCard(size_t i) {
    User* u = User::instance;
    if (!u || i >= u->cardsObj.size()) return nullptr;
    return u->cardsObj[i].get();
}

}  // namespace

int main(int argc, char** argv) {
    if (eng::printVersionIfAsked(argc, argv, "table-preview")) return 0;
    std::vector<std::string> steps;
    int seats = 4;
    unsigned long long seed = 1;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--seats" && i + 1 < argc) {
            seats = std::atoi(argv[++i]);
            if (seats < 1 || seats > 4) return usage();
        } else if (a == "--seed" && i + 1 < argc) {
            seed = std::strtoull(argv[++i], nullptr, 10);
        } else if (a.rfind("--", 0) == 0) {
            return usage();
        } else {
            steps.push_back(a);
        }
    }
    if (steps.empty()) return usage();

    auto dir = std::filesystem::temp_directory_path() / ("table-preview-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    eng::Paths::setDataDir(dir);
    eng::Prefs::open(dir / "prefs.sqlite");
    eng::Random::seed(seed);
    // Nothing leaves the machine: the probe goes to a closed local port.
    platform::setSetting("probe_url", "http://127.0.0.1:9/");
    eng::SceneManager::registerScene("Game", [] { scenes::buildGameScene(scenes::tableOf(eng::SceneManager::loadArgument())); });
    eng::SceneManager::loadSceneNow("Game", rules::TableConfig{.seats = seats});

    int status = 0;
    for (const std::string& s : steps) {
        User* u = User::instance;
        if (s.rfind("wait:", 0) == 0) {
            eng::Engine::runSeconds(std::atof(s.c_str() + 5));
        } else if (s == "stock" && u) {
            if (!press(u->newCardButton, "stock")) status = 1;
        } else if (s == "waste" && u) {
            if (!press(u->faceupCardButton, "waste")) status = 1;
        } else if (s == "group" && u) {
            if (!press(u->GroupCardButton, "group")) status = 1;
        } else if (s == "discard" && u) {
            if (!press(u->discardCardButton, "discard")) status = 1;
        } else if (s == "declare" && u) {
            if (!press(u->declareButton, "declare")) status = 1;
        } else if (s == "info" && u) {
            u->ShowMeldInfo();
        } else if (s.rfind("select:", 0) == 0) {
            if (Card* c = handCard(std::strtoul(s.c_str() + 7, nullptr, 10)))
                c->OnClick();
            else
                status = 1;
        } else if (s.rfind("drag:", 0) == 0) {
            unsigned idx = 0;
            float x = 0, y = 0;
            if (std::sscanf(s.c_str() + 5, "%u:%f:%f", &idx, &x, &y) != 3) return usage();
            Card* c = handCard(idx);
            if (!c || !c->card_image) {
                status = 1;
                continue;
            }
            eng::Vec3 from = c->card_image->go().position();
            // Press near the top of the card, where its corner shows even when overlapped.
            eng::Vec2 p{from.x - 30, from.y + 40};
            eng::Input::pushPointer(eng::PointerAction::Down, p);
            eng::Engine::frame(eng::Engine::kDefaultStep);
            for (int k = 1; k <= 6; ++k) {
                float t = k / 6.f;
                eng::Input::pushPointer(eng::PointerAction::Move, {p.x + (x - p.x) * t, p.y + (y - p.y) * t});
                eng::Engine::frame(eng::Engine::kDefaultStep);
            }
            eng::Input::pushPointer(eng::PointerAction::Up, {x, y});
            eng::Engine::frame(eng::Engine::kDefaultStep);
        } else if (s.rfind("shot:", 0) == 0) {
            eng::Engine::frame(eng::Engine::kDefaultStep);  // layouts settle as in a shown frame
            if (!render::saveScreenshot(s.substr(5), 1280, 720)) status = 1;
        } else {
            std::fprintf(stderr, "table-preview: unknown step '%s'\n", s.c_str());
            return usage();
        }
    }
    eng::Engine::shutdown();
    eng::Prefs::close();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return status;
}
