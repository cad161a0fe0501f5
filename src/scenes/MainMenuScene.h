#pragma once
// The main menu scene, "MainMenu".
namespace scenes {

void registerMainMenuScene();
void buildMainMenuScene();

}  // namespace scenes
