/*
 * Calls the registration functions of the game, main menu and notice scenes, in that order.
 */
#include "scenes/Scenes.h"

#include "scenes/GameScene.h"
#include "scenes/MainMenuScene.h"
#include "scenes/NoticeScene.h"

void registerScenes() {
    scenes::registerGameScene();
    scenes::registerMainMenuScene();
    scenes::registerAlreadyRunningScene();
}
