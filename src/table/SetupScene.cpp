/*
 * Fills the bot seats of a table and then tells BoardManager that the seats are complete. Setup()
 * runs on start: spawnBots() puts the bots ahead of the entries already in BoardManager::Players,
 * so index i is seat i + 1 and the person comes last. Only then does the loop give each bot the
 * name and avatar that RandomPlayerManager holds for its index.
 */
#include "table/SetupScene.h"

#include <string>

#include "engine/Log.h"
#include "engine/Required.h"
#include "table/BoardManager.h"
#include "table/Dealer.h"
#include "table/RandomPlayerManager.h"
#include "table/Seat.h"

void SetupScene::start() { Setup(); }

void SetupScene::Setup() {
    spawnBots(BoardManager::seats());
    BoardManager* bm = BoardManager::instance;
    if (!bm) return;
    // Stops one short of the end, since the last entry is the person's seat and keeps its own
    // name.
    for (int i = 0; i + 1 < static_cast<int>(bm->Players.size()); ++i) {
        Seat* bot = bm->seatAt(i + 1);
        if (!bot) continue;
        if (i >= static_cast<int>(RandomPlayerManager::dp.get().size())) {
            eng::Log::error("No avatar left for the bot of seat " + std::to_string(i + 1));
            continue;
        }
        // One number serves twice: as the index into the names and as the avatar. Out of range,
        // the name is empty but the avatar number is still passed on.
        int a = RandomPlayerManager::dp.get()[static_cast<size_t>(i)];
        const auto& names = RandomPlayerManager::playerNames.get();
        std::string name = a >= 0 && a < static_cast<int>(names.size()) ? names[static_cast<size_t>(a)] : "";
        bot->updatePlayer(name, a);
    }
    bm->SetupComplete();
}

void SetupScene::spawnBots(int players) {
    BoardManager* bm = BoardManager::instance;
    if (!bm) return;
    std::vector<int> points;  // spawn point of seat 1, 2, ...
    // With 2 seats the bot sits opposite at the top, with 3 at top and right. Any other count than
    // 2 to 4 spawns no bots.
    switch (players) {
        case 2: points = {1}; break;
        case 3: points = {1, 2}; break;
        case 4: points = {0, 1, 2}; break;
        default: break;
    }
    std::vector<eng::Ref<eng::GameObject>> bots;
    for (size_t i = 0; i < points.size(); ++i) {
        size_t sp = static_cast<size_t>(points[i]);
        eng::GameObject* parent = sp < spawnPoints.size() ? spawnPoints[sp].get() : nullptr;
        if (!BotPrefab || !parent) {
            eng::Log::error("Bot seat " + std::to_string(i + 1) + " has no template or spawn point");
            continue;
        }
        eng::GameObject* g = eng::GameObject::instantiate(*BotPrefab, parent);
        g->localPosition = {};
        if (Seat* s = g->getComponent<Seat>()) s->setSeatNumber(static_cast<int>(i) + 1);
        bots.emplace_back(g);
    }
    // The bots go in front, which moves the human's object to the end. At a table of 3 with one
    // human entry, the bots take indexes 0 and 1 and the human lands on index 2, numbered 3. If a
    // bot was skipped above, index 2 does not exist and the error below is logged.
    bm->Players.insert(bm->Players.begin(), bots.begin(), bots.end());
    int human = players - 1;
    if (human >= 0 && human < static_cast<int>(bm->Players.size())) {
        if (eng::GameObject* g = bm->Players[static_cast<size_t>(human)].get())
            if (Seat* s = g->getComponent<Seat>()) s->setSeatNumber(players);
    } else {
        eng::Log::error("A table of " + std::to_string(players) + " seats cannot be set up");
    }
}

void SetupScene::requiredReferences(eng::RequiredRefs& r) {
    r("spawnPoints", spawnPoints)("BotPrefab", BotPrefab);
}
