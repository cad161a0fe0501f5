#pragma once
// One bot seat on a minimal table (BotTable), a private preference store,
// and small helpers to write hands in card notation.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bots/Bot.h"
#include "bots/BotCardGroup.h"
#include "bots/BotHelper.h"
#include "bots/StandardPolicy.h"
#include "core/UserPrefs.h"
#include "core/Wallet.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/PrefStore.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "platform/Overlay.h"
#include "platform/Settings.h"
#include "rules/CardText.h"
#include "scenes/GameScene.h"
#include "table/BoardManager.h"
#include "table/Card.h"
#include "testkit/BotInspect.h"

namespace bottest {

// "5S 7S PJ" -> values (a trailing * marks a wild joker).
inline std::vector<CardValueRef> cards(const std::string& text) {
    std::vector<CardValueRef> out;
    std::istringstream in(text);
    std::string w;
    while (in >> w) {
        auto c = parseCard(w);
        if (!c) ADD_FAILURE() << "bad card in test: " << w;
        else out.push_back(*c);
    }
    return out;
}

inline std::string text(const std::vector<CardValueRef>& vals) { return cardsToString(vals); }

inline std::string text(const std::vector<HandCard*>& list) {
    std::string s;
    for (HandCard* c : list) {
        if (!s.empty()) s += ' ';
        s += c && c->cardValue ? cardToString(*c->cardValue) : "-";
    }
    return s;
}

inline std::string text(const std::vector<Card*>& list) {
    std::string s;
    for (Card* c : list) {
        if (!s.empty()) s += ' ';
        s += c && c->cardValue ? cardToString(*c->cardValue) : "-";
    }
    return s;
}

inline std::string text(const std::vector<HandCardRef>& list) {
    std::vector<HandCard*> raw;
    for (const auto& r : list) raw.push_back(r.get());
    return text(raw);
}

class BotFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = ::testing::TempDir() + "bots-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr) << std::strerror(errno);
        dir = tmpl;
        eng::Paths::setDataDir(dir);
        ASSERT_TRUE(eng::Prefs::open(dir / "prefs.sqlite"));
        eng::Engine::reset();
        eng::Random::seed(7);
        table = std::make_unique<BotTable>(10);
        seat = table->bot();
        ASSERT_NE(seat, nullptr);
        bot = &seat->policy();
    }
    void TearDown() override {
        table.reset();
        eng::SceneManager::unloadAll();
        eng::Engine::reset();
        eng::Prefs::close();
        eng::Paths::setDataDir({});
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // The cards given to the seat, in one new group (no analysis yet).
    BotCardGroup* group(const std::string& t) { return table->group(table->give(cards(t))); }
    // Groups of the required melding in Heart and Diamond (two pure runs).
    void meldingGroups() {
        group("2H 3H 4H");
        group("9D 10D JD");
    }
    // Every group analysed once, as the re-arrangement's sweep does.
    void analyse() { bot->sweep(&BotCardGroup::FindMissingCards); }

    HandCard* cardOf(const std::string& t) {
        auto v = parseCard(t);
        return v ? BotHelper::firstWithValue(**v, bot->cardsObj) : nullptr;
    }
    BotCardGroup* groupOf(const std::string& t) { return BotHelper::groupOf(cardOf(t)); }
    // The groups' cards in display order, in the order of groupedCards.
    std::vector<std::string> groupsText() {
        std::vector<std::string> out;
        for (const auto& g : bot->groupedCards)
            if (g) out.push_back(text(g->displayCards()));
        return out;
    }
    bool hasGroup(const std::string& displayText) {
        for (const auto& s : groupsText())
            if (s == displayText) return true;
        return false;
    }

    std::filesystem::path dir;
    std::unique_ptr<BotTable> table;
    Bot* seat = nullptr;              // the seat component (its scene, its turn)
    StandardPolicy* bot = nullptr;    // its policy (the hand and its analyses)
};

// Whole rounds of the real "Game" scene (RoundRunner), offline, with the log
// off and a balance that never limits the table.
class SceneRoundFixture : public BotFixture {
protected:
    void SetUp() override {
        BotFixture::SetUp();
        table.reset();
        platform::resetForTests();
        platform::setSetting("probe_url", "http://127.0.0.1:9/");
        eng::Log::setEnabled(false);
        static bool registered = false;
        if (!registered) {
            scenes::registerGameScene();
            registered = true;
        }
        Wallet::set(1000000000, Wallet::Reason::Set);
    }
};

}  // namespace bottest
