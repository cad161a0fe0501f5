#pragma once
// The scene loader: one instance for the whole run, kept across scene
// loads. It shows a loading screen while a scene loads (1.5 seconds of game
// time, then the engine's load), repaints the themed pictures of every scene
// once it has loaded (objects tagged "Background", and the one tagged
// "Table"), and relays a language change to the texts it carries.
//
// When it is created it also sets the engine up for the game: 15 frames per
// second, the screen kept awake, multi-touch off and the diagnostic log off
// (applyEngineSettings = false leaves the engine alone: tests, tools).
#include <any>
#include <string>
#include <vector>

#include "engine/Coroutine.h"
#include "engine/Object.h"
#include "engine/Picture.h"

class SceneController : public eng::ComponentOf<SceneController> {
public:
    static inline SceneController* instance = nullptr;
    static inline bool applyEngineSettings = true;

    static constexpr const char* BackTag = "Background";
    static constexpr const char* TableTag = "Table";
    static constexpr const char* GAME = "Game";
    static constexpr const char* MAINMENU = "MainMenu";
    static constexpr double kLoadSeconds = 1.5;
    static constexpr int kSortOrder = 900;  // above the scenes, below the platform overlay

    eng::Ref<eng::GameObject> loadingScreen;
    // Indexed by UserPrefs::Background() / UserPrefs::Tabel(). Left empty, the
    // art's own lists serve, each picture drawn when it is first shown.
    std::vector<eng::Sprite> BackgroundSprite;
    std::vector<eng::Sprite> TableSprite;
    bool isLoading = false;

    void awake() override;
    void requiredReferences(eng::RequiredRefs& r) override;
    void onEnable() override;
    void onDestroy() override;

    // Runs LoadSceneWithName on the controller, so that it outlives the
    // scene that asked; `argument` goes to the scene's builder.
    void LoadScene(const std::string& name, std::any argument = {});
    eng::Co LoadSceneWithName(std::string levelName, std::any argument = {});
    // Starts LoadSceneWithName(name) on the instance; false without one.
    static bool LoadOnInstance(const std::string& name);

    // Repaints every active "Background" object from UserPrefs::Background().
    // A failure (index outside the list, an object without an Image) writes
    // "Exception :" and its text, and stops there.
    void ChangeBackground();
    // Repaints the "Table" object from UserPrefs::Tabel(), in the same way.
    void ChangeTable();
    // Loading screen on, "setFonts" to every component of this object and
    // below, loading screen off.
    void fontsChanged();
    // The engine's scene-loaded notification.
    void OnSceneLoded(const std::string& scene);

    // The controller's object ("SceneController", kept across loads) with
    // its loading screen and the game's background and table pictures, with
    // the LocalizationManager on a child object (unless one exists). Returns
    // the live instance when there is one.
    static SceneController* create();
};
