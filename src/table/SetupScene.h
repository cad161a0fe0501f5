#pragma once
// Spawns the bot seats for the chosen table size, names them and hands
// over to the dealer.
#include <memory>
#include <vector>

#include "engine/Object.h"

class SetupScene : public eng::ComponentOf<SetupScene> {
public:
    std::vector<eng::Ref<eng::GameObject>> spawnPoints;  // left, top, right
    std::shared_ptr<eng::GameObject> BotPrefab;          // one bot seat

    void start() override;  // Setup()
    void requiredReferences(eng::RequiredRefs& r) override;
    void Setup();
    // Creates the bots of a table of `players` seats and numbers the seats.
    void spawnBots(int players);
};
