#pragma once
// The scene a second copy of the game shows before it ends: the game is
// already running with this data folder. It reads only the player's language,
// from the store file without opening it as the store, and changes nothing.
namespace scenes {

inline constexpr const char* kAlreadyRunningScene = "AlreadyRunning";

void buildAlreadyRunningScene();
void registerAlreadyRunningScene();

}  // namespace scenes
