#include "scenes/Scenes.h"

#include "scenes/DemoScene.h"
#include "scenes/GameScene.h"
#include "scenes/MainMenuScene.h"

void registerScenes() {
    scenes::registerDemoScene();
    scenes::registerGameScene();
    scenes::registerMainMenuScene();
}
