#pragma once
// Every scene of the program registers its builder here
// (eng::SceneManager::registerScene). The program calls this once at start.
void registerScenes();
