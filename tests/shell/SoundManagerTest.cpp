/*
 * Checks the sound effect manager through the audio history: a test plays effects, then compares
 * the recorded clip names with those it expects. The fixture gives each test a new preference
 * store and a reset engine, and a test saves its sound setting before makeScene(), because the
 * manager reads that setting while it is being created. The instance and the on/off switch are
 * process-wide, so they are set or checked explicitly rather than assumed. Further tests cover the
 * speaker icon, a restart, a second manager, creation inside a scene build and calls that can't
 * play.
 */
#include "ui/SoundManager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "art/Sounds.h"
#include "art/TableArt.h"
#include "core/Enums.h"
#include "core/UserPrefs.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/PrefStore.h"
#include "engine/Ui.h"

using eng::Audio;
using eng::Engine;
using eng::GameObject;
using Sound = Enums::Sound;

namespace {

// Uses the enum's integer value as the clip index, as Play(int) does. The result of soundClip is
// dereferenced unchecked, so pass only sounds that have a clip.
std::string clipName(Sound s) { return art::soundClip(static_cast<int>(s))->name; }

class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = ::testing::TempDir() + "sound-prefs-XXXXXX";
        // mkdtemp replaces the XXXXXX in place, so it needs the string's own writable buffer;
        // afterwards tmpl holds the real folder name.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr) << std::strerror(errno);
        dir = tmpl;
        ASSERT_TRUE(eng::Prefs::open(dir / "prefs.sqlite"));
        Engine::reset();
        // The history outlives a test, and the tests compare it as a whole, so entries left by an
        // earlier one would make them fail.
        Audio::clearHistory();
        // Static as well: a test that ends with sound off would otherwise hand that state to the
        // next.
        SoundManager::soundStatus = true;
    }
    void TearDown() override {
        // The engine lets go of its objects while the store is still open, and the folder is
        // deleted only once the database in it is closed.
        Engine::reset();
        eng::Prefs::close();
        // With an error code remove_all reports instead of throwing, so a failed clean-up does not
        // fail the test.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // The sound button and the manager, as a scene sets them up.
    SoundManager* makeScene() {
        button = GameObject::create("SoundButton")->addComponent<eng::Image>();
        return SoundManager::create(nullptr, button);
    }

    // Kept as a member so that the restart test can open the same preference file a second time.
    std::filesystem::path dir;
    // Belongs to its game object, so it is valid only until the next engine reset.
    eng::Image* button = nullptr;
};

// No frame runs here: the instance, the player and the icon must be in place when create()
// returns.
TEST_F(SoundManagerTest, CreatedManagerIsTheInstanceWithTwelveClipsAndItsOwnAudioSource) {
    UserPrefs::Sound(1);
    SoundManager* sm = makeScene();
    EXPECT_EQ(SoundManager::instance.get(), sm);
    ASSERT_EQ(sm->soundFiles.size(), 12u);
    EXPECT_EQ(sm->audioSource.get(), sm->go().getComponent<eng::AudioSource>());
    EXPECT_TRUE(SoundManager::soundStatus);
    EXPECT_EQ(button->sprite, sm->volumeSprite[1]);
    EXPECT_EQ(sm->volumeSprite[0], art::speakerIcon(false));
    EXPECT_EQ(sm->volumeSprite[1], art::speakerIcon(true));
}

// The names are spelled out instead of taken from clipName(), so a mix-up in the clip table itself
// shows too. Both overloads are tried, each on an empty history.
TEST_F(SoundManagerTest, EveryEffectPlaysItsOwnClip) {
    UserPrefs::Sound(1);
    SoundManager* sm = makeScene();
    const std::vector<std::pair<Sound, const char*>> table = {
        {Sound::CardDeal, "CardDeal"},   {Sound::CardGroup, "CardGroup"},
        {Sound::CardPull, "CardPull"},   {Sound::CardPut, "CardPut"},
        {Sound::CardShuffleCut, "CardShuffleCut"}, {Sound::GameWin, "GameWin"},
        {Sound::GameLoose, "GameLoose"}, {Sound::CoinCollect, "CoinCollect"},
        {Sound::Ding, "Ding"},           {Sound::MagicChestFull, "MagicChestFull"},
        {Sound::CardFlick, "CardFlick"}, {Sound::GameDeclare, "GameDeclare"},
    };
    for (const auto& [sound, name] : table) {
        Audio::clearHistory();
        sm->Play(sound);
        ASSERT_EQ(Audio::history().size(), 1u) << name;
        EXPECT_EQ(Audio::history()[0], name);
        Audio::clearHistory();
        sm->Play(static_cast<int>(sound));
        ASSERT_EQ(Audio::history().size(), 1u) << name;
        EXPECT_EQ(Audio::history()[0], name);
    }
}

TEST_F(SoundManagerTest, WithSoundOffNothingPlaysEvenOverAClipStillPlaying) {
    UserPrefs::Sound(1);
    SoundManager* sm = makeScene();
    sm->Play(Sound::CardShuffleCut);  // a long clip, still playing during the next frames
    sm->changeStatus();
    ASSERT_FALSE(SoundManager::soundStatus);
    // The shuffle was recorded while sound was on, so it has to go before silence can be checked.
    Audio::clearHistory();
    sm->Play(Sound::CardPut);
    Engine::frame(0.05);
    sm->Play(Sound::GameDeclare);
    sm->Play(3);
    SoundManager::PlayEffect(Sound::Ding);
    EXPECT_TRUE(Audio::history().empty());
}

TEST_F(SoundManagerTest, SoundOffSavedBeforeTheSceneStartsKeepsEverythingSilent) {
    // SetUp left the switch on, so the false below can come only from the stored 0.
    UserPrefs::Sound(0);
    SoundManager* sm = makeScene();
    EXPECT_FALSE(SoundManager::soundStatus) << "reloaded from the preferences when created";
    EXPECT_EQ(button->sprite, sm->volumeSprite[0]);
    for (int i = 0; i < 12; ++i) sm->Play(i);
    EXPECT_TRUE(Audio::history().empty());
}

TEST_F(SoundManagerTest, TwoEffectsInOneFrameBothPlay) {
    UserPrefs::Sound(1);
    makeScene();
    // After this frame both effects are requested with no frame between them; the history must
    // hold both, in the order of the calls.
    Engine::frame(0.05);
    SoundManager::PlayEffect(Sound::CardPull);
    SoundManager::PlayEffect(Sound::CardPut);
    Engine::frame(0.05);
    const std::vector<std::string> expected = {clipName(Sound::CardPull), clipName(Sound::CardPut)};
    EXPECT_EQ(Audio::history(), expected);
}

TEST_F(SoundManagerTest, ChangeStatusSavesTheSwitchAndFlipsTheIcon) {
    UserPrefs::Sound(1);
    SoundManager* sm = makeScene();
    ASSERT_EQ(button->sprite, sm->volumeSprite[1]);

    sm->changeStatus();
    EXPECT_FALSE(SoundManager::soundStatus);
    EXPECT_EQ(UserPrefs::Sound(), 0);
    EXPECT_EQ(button->sprite, sm->volumeSprite[0]);
    // Were the two icons the same, the sprite checks around this one would prove nothing.
    EXPECT_NE(sm->volumeSprite[0], sm->volumeSprite[1]);

    sm->changeStatus();
    EXPECT_TRUE(SoundManager::soundStatus);
    EXPECT_EQ(UserPrefs::Sound(), 1);
    EXPECT_EQ(button->sprite, sm->volumeSprite[1]);
}

TEST_F(SoundManagerTest, SwitchedOffStaysOffAfterARestart) {
    UserPrefs::Sound(1);
    makeScene()->changeStatus();

    // A new run: the process-wide switch starts on, the store keeps its file.
    Engine::reset();
    eng::Prefs::close();
    // Forced on, so that only the 0 read back from the reopened file can turn it off again.
    SoundManager::soundStatus = true;
    ASSERT_TRUE(eng::Prefs::open(dir / "prefs.sqlite"));

    SoundManager* sm = makeScene();
    EXPECT_FALSE(SoundManager::soundStatus);
    EXPECT_EQ(button->sprite, sm->volumeSprite[0]);
    sm->Play(Sound::Ding);
    EXPECT_TRUE(Audio::history().empty());
}

TEST_F(SoundManagerTest, SecondManagerRemovesItsOwnObjectAndTheFirstKeepsPlaying) {
    UserPrefs::Sound(1);
    SoundManager* first = makeScene();
    SoundManager* second = SoundManager::create();
    // A reference that turns false once the object is gone; the raw pointer could not be tested
    // after the frame.
    auto secondObject = second->go().ref();
    EXPECT_EQ(SoundManager::instance.get(), first);
    Engine::frame(0.05);
    EXPECT_FALSE(secondObject);
    SoundManager::PlayEffect(Sound::CoinCollect);
    EXPECT_EQ(Audio::history(), std::vector<std::string>{clipName(Sound::CoinCollect)});

    GameObject::destroy(first->gameObject());
    Engine::frame(0.05);
    EXPECT_FALSE(SoundManager::instance);
    Audio::clearHistory();
    SoundManager::PlayEffect(Sound::CoinCollect);  // no manager: nothing, no crash
    EXPECT_TRUE(Audio::history().empty());
}

TEST_F(SoundManagerTest, ManagerBuiltInsideASceneBuildWakesWithItsFieldsFilled) {
    UserPrefs::Sound(1);
    SoundManager* sm = nullptr;
    {
        // Holds back waking until this scope closes, by which time create() has filled in the
        // button.
        eng::LifecycleBatch build;
        GameObject* canvas = GameObject::create("Canvas");
        auto* img = GameObject::create("SoundButton", canvas)->addComponent<eng::Image>();
        sm = SoundManager::create(canvas, img);
        button = img;
        EXPECT_FALSE(SoundManager::instance) << "not awake until the build closes";
    }
    EXPECT_EQ(SoundManager::instance.get(), sm);
    EXPECT_EQ(button->sprite, sm->volumeSprite[1]);
}

TEST_F(SoundManagerTest, BadIndexOrMissingPlayerIsReportedAndNothingPlays) {
    UserPrefs::Sound(1);
    SoundManager* sm = makeScene();
    eng::LogCapture log;
    // Twelve clips give the indexes 0 to 11; 12 and -1 are the nearest values outside, and each
    // logs one report.
    sm->Play(12);
    sm->Play(-1);
    EXPECT_TRUE(Audio::history().empty());
    EXPECT_EQ(log.count("no clip for sound"), 2);

    // A manager set up by hand on an object without a player.
    Engine::reset();
    auto* bare = GameObject::create("Bare")->addComponent<SoundManager>();
    // Filled by hand so that Play finds a clip and gets as far as the missing player.
    bare->soundFiles = art::allSounds();
    bare->Play(Sound::Ding);
    EXPECT_TRUE(Audio::history().empty());
    EXPECT_TRUE(log.contains("no AudioSource"));
}

}  // namespace
