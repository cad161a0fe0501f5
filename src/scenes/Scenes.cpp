#include "scenes/Scenes.h"

#include "scenes/DemoScene.h"
#include "scenes/GameScene.h"

void registerScenes() {
    scenes::registerDemoScene();
    scenes::registerGameScene();
}
