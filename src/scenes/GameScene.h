#pragma once
// The "Game" scene: one table with its piles, the human's hand and buttons,
// the bot seats, the popups and the managers that run a round.
#include <any>
#include <memory>
#include <string>

#include "engine/Object.h"
#include "rules/TableConfig.h"
#include "table/TableSettings.h"

class LocalizedText;

namespace scenes {

// Registers "Game" and the table's program options (--seats, --stake,
// --dump-state, --auto-play). The scene is built for the rules::TableConfig
// it is loaded with (eng::SceneManager::loadScene's argument; the default
// table when there is none); --seats and --stake make the start scene's.
void registerGameScene();
void buildGameScene(const rules::TableConfig& table = {});
// The table a load's argument names: the TableConfig it holds, else the
// default table.
rules::TableConfig tableOf(const std::any& argument);

// When false the scene is built without the shell (scene loader, adverts,
// in-game settings): the bare table, for tests of the table's own hooks.
inline bool& gameSceneWithShell() { return TableSettings::current().withShell; }

// The file --dump-state names ("" = none); written when the table goes.
inline std::string& dumpStatePath() { return TableSettings::current().dumpStatePath; }

// --auto-play: the human seat is played by the computer (AutoPlayer).
inline bool& autoPlayHumanSeat() { return TableSettings::current().autoPlay; }

// Binds a label (or a button's caption, its "Text" child) to a string key
// and applies it at once. Without a chosen language the authored English
// text stays (a table started directly, as in tests and tools, has no
// language yet) and nothing is bound (null).
LocalizedText* localizeLabel(eng::GameObject* g, const char* key);

// Templates the scene uses; shared with tools and tests that build a
// smaller table.
std::shared_ptr<eng::GameObject> makeCardTemplate();       // Dealer::cardPrefab
std::shared_ptr<eng::GameObject> makeHumanGroupTemplate(); // User::groupPrefab
std::shared_ptr<eng::GameObject> makeBotSeatTemplate();    // SetupScene::BotPrefab
std::shared_ptr<eng::GameObject> makeDeclareBadgeTemplate();

}  // namespace scenes
