#include "scenes/Scenes.h"

#include "scenes/GameScene.h"
#include "scenes/MainMenuScene.h"

void registerScenes() {
    scenes::registerGameScene();
    scenes::registerMainMenuScene();
}
