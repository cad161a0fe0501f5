#pragma once
// A real "Game" table driven by the fixed frame step, with its preferences
// in a temporary folder. Shared by the table and the human-seat tests.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bots/Bot.h"
#include "core/UserPrefs.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/PrefStore.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Ui.h"
#include "human/CardGroup.h"
#include "human/Draggable.h"
#include "human/User.h"
#include "rules/CardText.h"
#include "rules/TableConfig.h"
#include "scenes/GameScene.h"
#include "table/BoardManager.h"
#include "table/Card.h"
#include "table/Dealer.h"
#include "table/RandomPlayerManager.h"
#include "table/Stock.h"
#include "table/Waste.h"

namespace tabletest {

inline CardValueRef cv(const char* text) {
    auto v = parseCard(text);
    EXPECT_TRUE(v.has_value()) << text;
    return v ? *v : makeCard(0, 0);
}

// The bot at a seat index (0-based) of the board, or null.
inline Bot* botAt(const BoardManager* bm, int index) {
    return bm ? dynamic_cast<Bot*>(bm->seatAt(index + 1)) : nullptr;
}

inline std::vector<std::string> names(const std::vector<CardValueRef>& cards) {
    std::vector<std::string> out;
    for (const auto& c : cards) out.push_back(c ? cardToString(*c) : "-");
    return out;
}

class GameTable : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Engine::reset();
        std::string tmpl = ::testing::TempDir() + "gametable-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr) << std::strerror(errno);
        dir = tmpl;
        eng::Paths::setDataDir(dir / "data");
        ASSERT_TRUE(eng::Prefs::open(dir / "prefs.sqlite"));
        eng::SceneManager::registerScene(
            "Game", [] { scenes::buildGameScene(scenes::tableOf(eng::SceneManager::loadArgument())); });
    }

    void TearDown() override {
        eng::Engine::reset();
        eng::Prefs::close();
        eng::Paths::setDataDir({});
        eng::Log::setEnabled(true);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // Builds the bare table for `seats` seats (these tests set the table's
    // hooks themselves).
    void load(int seats, uint64_t seed = 11, int stake = 10) {
        scenes::gameSceneWithShell() = false;
        eng::Random::seed(seed);
        eng::SceneManager::loadSceneNow("Game", rules::TableConfig{.seats = seats, .stake = stake});
    }

    static void frame() { eng::Engine::frame(eng::Engine::kDefaultStep); }
    static void run(double seconds) { eng::Engine::runSeconds(seconds); }
    static bool runUntil(const std::function<bool()>& pred, double maxSeconds = 30) {
        return eng::Engine::runUntil(pred, maxSeconds);
    }

    static User* user() { return User::instance; }
    static BoardManager* board() { return BoardManager::instance; }
    static Dealer* dealer() { return Dealer::instance; }
    static Waste* waste() { return Waste::instance; }

    // Until the wild joker has been cut and the human may draw.
    bool runToHumanTurn() {
        return runUntil([] {
            Dealer* d = Dealer::instance;
            User* u = User::instance;
            return d && d->joker && d->joker->go().activeSelf() && u && u->canDrawCard &&
                   eng::Scheduler::activeCount() > 0 && d->joker->cardValue;
        });
    }

    // Removes the human's hand and builds one from groups of cards (each
    // inner list one group, made as the group button makes it) plus loose cards.
    void setHand(const std::vector<std::vector<CardValueRef>>& groups, const std::vector<CardValueRef>& loose = {}) {
        User* u = user();
        ASSERT_NE(u, nullptr);
        for (auto& r : u->cardsObj)
            if (Card* c = r.get()) eng::GameObject::destroy(c->gameObject());
        for (auto& r : u->groupedCards)
            if (CardGroup* g = r.get()) eng::GameObject::destroy(g->gameObject());
        u->Reset();
        frame();
        for (const auto& grp : groups) {
            std::vector<Card*> made;
            for (const auto& v : grp) made.push_back(addToHand(v));
            u->removeAllSelectedCards();
            for (Card* c : made) u->addSelectedCards(c);
            u->createGroup();
        }
        for (const auto& v : loose) addToHand(v);
        u->ShowCards();
        u->CalculatePoints();
    }

    Card* addToHand(const CardValueRef& v) {
        User* u = user();
        u->addCard(v);
        Card* c = u->cardsObj.back().get();
        c->isFaceUp = true;
        c->ViewCard();
        return c;
    }

    // The cards of a group in display order (sibling order).
    static std::vector<std::string> shown(const CardGroup* g) {
        std::vector<std::string> out;
        if (!g) return out;
        for (const auto& ch : g->go().children())
            if (const Card* c = ch->getComponent<Card>(); c && c->cardValue) out.push_back(cardToString(*c->cardValue));
        return out;
    }

    static CardGroup* groupOf(const Card* c) {
        eng::GameObject* g = c ? c->groupParent.get() : nullptr;
        return g ? g->getComponent<CardGroup>() : nullptr;
    }

    static Card* findCard(const std::string& text) {
        User* u = User::instance;
        if (!u) return nullptr;
        for (auto& r : u->cardsObj)
            if (Card* c = r.get(); c && c->cardValue && cardToString(*c->cardValue) == text) return c;
        return nullptr;
    }

    static bool visible(const eng::Ref<eng::GameObject>& g) { return g && g->activeInHierarchy(); }

    static bool press(const eng::Ref<eng::GameObject>& g) {
        eng::GameObject* o = g.get();
        auto* b = o ? o->getComponent<eng::Button>() : nullptr;
        return b && o->activeInHierarchy() && b->press();
    }

    // A point on the card's picture where the pointer hits that picture (the
    // visible part of a card overlapped by its neighbours).
    static bool pointOn(const Card* c, eng::Vec2& out) {
        if (!c || !c->card_image) return false;
        const eng::GameObject& pic = c->card_image->go();
        for (float fy = 0.4f; fy >= -0.4f; fy -= 0.1f)
            for (float fx = -0.45f; fx <= 0.45f; fx += 0.05f) {
                eng::Vec3 w = pic.transformPoint({pic.size.x * fx, pic.size.y * fy, 0});
                eng::Vec2 p{w.x, w.y};
                if (eng::Input::raycast(p) == &pic) {
                    out = p;
                    return true;
                }
            }
        return false;
    }

    // Presses at `from`, moves in steps to `to` and releases there. `to` is
    // asked for once the drag has begun: the hand's row closes up when a card
    // leaves it.
    static void drag(eng::Vec2 from, const std::function<eng::Vec2()>& target) {
        eng::Input::pushPointer(eng::PointerAction::Down, from);
        frame();
        eng::Input::pushPointer(eng::PointerAction::Move, {from.x, from.y + 12});
        frame();
        frame();
        eng::Vec2 to = target();
        for (int k = 1; k <= 5; ++k) {
            float t = k / 5.f;
            eng::Input::pushPointer(eng::PointerAction::Move, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
            frame();
        }
        eng::Input::pushPointer(eng::PointerAction::Up, to);
        frame();
    }
    static void drag(eng::Vec2 from, eng::Vec2 to) {
        drag(from, [to] { return to; });
    }

    std::filesystem::path dir;
};

}  // namespace tabletest
